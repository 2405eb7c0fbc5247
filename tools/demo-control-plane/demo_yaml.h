#pragma once
// A small YAML reader for the demo's Compose services: block mappings and sequences, flow collections,
// quoted and plain scalars, block scalars ("|", ">"), comments, anchors, aliases and merge keys. Every
// scalar reads as text ("null", "~" and nothing read as null), so the caller decides what a value means.
// It refuses what a YAML parser refuses, with the line: an unclosed bracket or quote, a line indented where
// no block may start, a line without a key, a key given twice, tabs in the indentation.
#include "demo_registry.h"

#include <stdexcept>
#include <string>

class DemoYamlError : public std::runtime_error {
public:
    DemoYamlError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message)
        , line_(line)
    {
    }
    int line() const { return line_; }

private:
    int line_;
};

// The document as JSON: objects keep their keys' order. Throws DemoYamlError.
DJson demoReadYaml(const std::string& text);
