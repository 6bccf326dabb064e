// The fuzz target without libFuzzer: every file of the corpus folder, then a bounded run of
// mutations of them made from a fixed seed, so that a failure comes back on the next run.
// Usage: bridge_request_fuzz CORPUS_DIR [RUNS]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::string;

// Pieces that make a mutation reach further into the JSON than random bytes would.
const char* const Tokens[] = {
    "{",        "}",           "[",           "]",           "\"",
    ":",        ",",           "\"raw\"",     "\"receipt\"", "\"text\"",
    "\"row\"",  "\"columns\"", "\"barcode\"", "\"qr\"",      "\"hex\"",
    "\"size\"", "\"align\"",   "\"confirm\"", "true",        "null",
    "1e999",    "-0",          "\"\\u0000\"", "\"\\ud800\"", "\"printers\"",
    "\"to\"",   "\"listen\"",  "\"origins\""};

void Run(const Input& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

Input Mutate(Input input, std::mt19937& random) {
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits; ++i) {
        const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        switch (random() % 5) {
            case 0:
                if (!input.empty() && at < input.size())
                    input[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                input.insert(at, Tokens[random() % std::size(Tokens)]);
                break;
            case 2:
                input.erase(at, random() % 8);
                break;
            case 3:
                if (at < input.size()) input.insert(at, input.substr(at, random() % 64));
                break;
            default:
                input.insert(at, 1, static_cast<char>(random() % 256));
                break;
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [RUNS]\n", argv[0]);
        return 2;
    }
    std::vector<Input> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "%s: no corpus files\n", argv[1]);
        return 2;
    }
    const long runs = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 2000;
    for (const Input& input : corpus) Run(input);
    std::mt19937 random(20261226);
    for (long i = 0; i < runs; ++i) Run(Mutate(corpus[random() % corpus.size()], random));
    std::printf("%zu corpus inputs and %ld mutations taken or refused\n", corpus.size(), runs);
    return 0;
}
