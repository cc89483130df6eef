// The simulated run as a log file: formatting and large buffered writes.
#include "sim/SimLog.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tempix {

namespace {

// Decimal text and separator of every byte value, made once.
struct TValueTexts {
    std::array<std::array<char, 4>, 256> Text{};
    std::array<std::uint8_t, 256> Length{};
    TValueTexts() {
        for (unsigned v = 0; v < 256; ++v) {
            std::array<char, 4>& t = Text[v];
            std::uint8_t n = 0;
            if (v >= 100) {
                t[n++] = static_cast<char>('0' + v / 100);
            }
            if (v >= 10) {
                t[n++] = static_cast<char>('0' + v / 10 % 10);
            }
            t[n++] = static_cast<char>('0' + v % 10);
            t[n++] = ',';
            Length[v] = n;
        }
    }
};

const TValueTexts& ValueTexts() {
    static const TValueTexts texts;
    return texts;
}

constexpr std::size_t kBlock = 1 << 20;

} // namespace

void TLogRows::Text(const std::string& text) {
    Finish();
    out_ += "* ";
    out_ += text;
    out_ += "\r\n";
}

void TLogRows::Value(std::uint8_t value) {
    if (rowCount_ == 20) {
        out_ += "\r\n";
        rowCount_ = 0;
    }
    const TValueTexts& t = ValueTexts();
    out_.append(t.Text[value].data(), t.Length[value]);
    ++rowCount_;
}

void TLogRows::Finish() {
    if (rowCount_ > 0) {
        out_ += "\r\n";
        rowCount_ = 0;
    }
}

bool WriteSimLog(const TSimOptions& options, const std::vector<std::string>& header, const std::string& path,
                 TSimLogStats& stats, std::string& error) {
    stats = {};
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr) {
        error = part + ": " + std::strerror(errno);
        return false;
    }
    std::string buffer;
    buffer.reserve(kBlock + 4096);
    bool ok = true;
    auto flush = [&]() {
        if (ok && !buffer.empty()) {
            if (std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
                error = part + ": " + std::strerror(errno);
                ok = false;
            }
            stats.Bytes += buffer.size();
        }
        buffer.clear();
    };

    TLogRows rows(buffer);
    for (const std::string& line : header) {
        rows.Text(line);
    }
    TSimSignal signal(options);
    TSimChar chars[kMaxCharsPerSecond];
    while (ok && !signal.Done()) {
        const std::size_t n = signal.NextSecond(chars);
        for (std::size_t i = 0; i < n; ++i) {
            rows.Value(chars[i].Value);
        }
        stats.Values += n;
        if (buffer.size() >= kBlock) {
            flush();
        }
    }
    rows.Finish();
    flush();
    if (std::fclose(file) != 0 && ok) {
        error = part + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(part.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + part + " to " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        std::remove(part.c_str());
    }
    return ok;
}

} // namespace tempix
