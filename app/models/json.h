#pragma once
#include <nlohmann/json.hpp>

// Replies and requests keep their key order, and 12 stays apart from 12.0.
using Json = nlohmann::ordered_json;
