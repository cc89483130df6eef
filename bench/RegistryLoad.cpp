// Benchmark of the settings file: parsing and loading files with many keys or many values.
//
// Usage: bench_registry [FOLDER]   (FOLDER for the 1 MiB file, default /tmp)
//
// Prints, for each shape of file, its size and the best of five runs of
// parsing it, and of opening the settings key of a 1 MiB file through the
// store and reading every value. Not a test: the figures depend on the machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "platform/FileRegistry.h"
#include "platform/RegText.h"

using namespace tempix;

namespace {

double BestOfFive(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

std::string Header() {
    return "REGEDIT4\n\n";
}

// Many keys, each with one value.
std::string ManyKeys(int keys) {
    std::string text = Header();
    for (int k = 0; k < keys; ++k) {
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Bench\\Key" + std::to_string(k) +
                "]\n\"v\"=dword:00000001\n";
    }
    return text;
}

// One key with many values.
std::string ManyValues(int values) {
    std::string text = Header() + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n";
    for (int v = 0; v < values; ++v) {
        text += "\"V" + std::to_string(v) + "\"=dword:" + std::to_string(10000000 + v) + "\n";
    }
    return text;
}

// The settings key with a long tail of values, up to the largest size read.
std::string OneMiB() {
    std::string text =
        Header() + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix]\n\"State\"=dword:00000001\n";
    for (int v = 0;; ++v) {
        std::string line = "\"Extra" + std::to_string(v) + "\"=hex:01,02,03,04,05,06,07,08\n";
        if (text.size() + line.size() > FileRegistry::MaxFileSize) {
            break;
        }
        text += line;
    }
    return text;
}

void Parse(const char* what, const std::string& text) {
    std::size_t keys = 0;
    const double s = BestOfFive([&] {
        std::string error;
        std::optional<RegFile> file = ParseRegText(text, error);
        keys = file ? file->Keys.size() : 0;
    });
    std::printf("parse %-28s %9zu bytes %7zu keys  %8.1f ms\n", what, text.size(), keys, s * 1000);
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    Parse("30,000 keys", ManyKeys(30000));
    Parse("100,000 values in one key", ManyValues(100000));
    const std::string big = OneMiB();
    Parse("1 MiB settings file", big);

    const std::string path = folder + "/tempix-bench-registry.reg";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << big;
    std::size_t names = 0;
    const double s = BestOfFive([&] {
        FileRegistry reg(path);
        if (!reg.OpenKey("\\SOFTWARE\\Valdorn\\Tempix", false)) {
            std::fprintf(stderr, "bench_registry: %s\n", reg.LastError().c_str());
            return;
        }
        std::int32_t n = 0;
        std::string text;
        const auto all = reg.GetValueNames();
        for (const std::string& name : all) {
            reg.ReadInteger(name, n);
            reg.ReadString(name, text);
        }
        names = all.size();
        reg.CloseKey();
    });
    std::printf("load  %-28s %9zu bytes %7zu values %7.1f ms\n", "1 MiB file, every value read", big.size(),
                names, s * 1000);
    std::remove(path.c_str());
    return 0;
}
