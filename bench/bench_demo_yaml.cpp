// How long the demo control plane takes to read a Compose file before it answers a validate, parse or save:
// files of many services with limits, anchors and merge keys, flow lists and block scalars.
#include "demo_yaml.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string composeFile(int services)
{
    std::string text = "x-common: &common\n  restart: unless-stopped\n  labels:\n    team: shop\n\nservices:\n";
    for (int i = 0; i < services; ++i) {
        const std::string name = "service-" + std::to_string(i);
        text += "  " + name
            + ":\n"
              "    <<: *common\n"
              "    image: \"registry.example.com/acme/"
            + name + ":1.4." + std::to_string(i % 10)
            + "\"\n"
              "    ports: [\""
            + std::to_string(8000 + i) + ":80\", '9" + std::to_string(i % 1000)
            + ":9000']\n"
              "    environment:\n"
              "      - DATABASE_URL=postgres://db:5432/"
            + name
            + "\n"
              "      - LOG_LEVEL=info # a comment\n"
              "    mem_limit: 256m\n"
              "    cpus: 0.5\n"
              "    deploy:\n"
              "      resources:\n"
              "        limits: {memory: 512M, cpus: '1.5'}\n"
              "    command: |\n"
              "      run --name "
            + name
            + "\n"
              "      --verbose\n";
    }
    return text;
}

void readComposeFile(benchmark::State& state)
{
    const std::string text = composeFile(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(demoReadYaml(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(readComposeFile)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A file that fails near its end: the error is found after reading all before it.
void refuseUnclosedList(benchmark::State& state)
{
    const std::string text = composeFile(static_cast<int>(state.range(0))) + "bad: [unclosed\n";
    for (auto _ : state) {
        try {
            demoReadYaml(text);
            state.SkipWithError("an unclosed list was read");
            break;
        } catch (const DemoYamlError& error) {
            benchmark::DoNotOptimize(error.line());
        }
    }
}
BENCHMARK(refuseUnclosedList)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
