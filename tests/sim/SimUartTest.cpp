// The UART model: the byte for each pulse length, characters per second, and the bias.
#include "sim/SimUart.h"

#include <gtest/gtest.h>

#include "sim/SimSignal.h"
#include "tempix/decode/HdlEmp.h"

namespace tempix {
namespace {

struct PulseCase {
    double LengthMs;
    std::uint8_t Byte;
};

// Samples at 17.9 (start bit), 53.6, 89.3, 125.0, 160.7, 196.4, 232.1, 267.9, 303.6 ms.
TEST(UartByteForPulse, ZeroBitsAreTheSamplesInsideThePulse) {
    const PulseCase cases[] = {
        {10.0, 0xFF}, // a glitch: no character at all
        {30.0, 0xFF}, // ends within the start bit
        {53.5, 0xFF},  {53.6, 0xFE},  {70.0, 0xFE},  {89.2, 0xFE},  {89.3, 0xFC},
        {93.0, 0xFC},  {100.0, 0xFC}, {125.0, 0xFC}, {125.1, 0xF8}, {140.0, 0xF8},
        {160.8, 0xF0}, {193.0, 0xF0}, {196.4, 0xF0}, {196.5, 0xE0}, {200.0, 0xE0},
        {210.0, 0xE0}, {232.2, 0xC0}, {250.0, 0xC0}, {267.9, 0x80}, {280.0, 0x80},
        {293.0, 0x80}, {303.5, 0x80}, {303.6, 0x00}, {500.0, 0x00}, {900.0, 0x00},
    };
    for (const PulseCase& c : cases) {
        EXPECT_EQ(UartByteForPulse(c.LengthMs), c.Byte) << c.LengthMs << " ms";
    }
}

TEST(UartReceive, CharacterIsDeliveredWhenItsStopBitIsSampled) {
    const TLowSpan span{1000.0, 1093.0};
    TUartChar c[kMaxUartChars];
    ASSERT_EQ(UartReceive(&span, 1, kUartBitMs, c, kMaxUartChars), 1u);
    EXPECT_EQ(c[0].Value, 0xFC);
    EXPECT_NEAR(c[0].AtMs, 1000.0 + 9.5 * kUartBitMs, 1e-9);
}

struct SpansCase {
    const char* Name;
    std::vector<TLowSpan> Spans;
    std::vector<std::uint8_t> Bytes;
};

TEST(UartReceive, NewCharacterOnlyAfterTheStopBitAndIdle) {
    const SpansCase cases[] = {
        // The DUT1 double pulse (100 off, 100 on, 100 off, less the bias):
        // its second pulse falls inside the first character.
        {"double pulse", {{0, 93}, {200, 293}}, {0x9C}},
        {"second edge before the stop-bit sample", {{0, 100}, {330, 430}}, {0xFC}},
        {"second edge after the stop-bit sample", {{0, 100}, {340, 440}}, {0xFC, 0xFC}},
        {"break, then a pulse after idle", {{0, 500}, {600, 700}}, {0x00, 0xFC}},
        {"glitch then pulse", {{0, 5}, {50, 150}}, {0xFC}},
    };
    for (const SpansCase& c : cases) {
        TUartChar out[kMaxUartChars];
        const std::size_t n = UartReceive(c.Spans.data(), c.Spans.size(), kUartBitMs, out, kMaxUartChars);
        std::vector<std::uint8_t> got;
        for (std::size_t i = 0; i < n; ++i) {
            got.push_back(out[i].Value);
        }
        EXPECT_EQ(got, c.Bytes) << c.Name;
    }
}

// The bytes of the four pulse shapes after a bias, as the decoder's high
// level check needs them: 0 and 1 in seconds 17 to 52, 0 and 1 in 53 to 58,
// and the marker.
bool BiasFitsDecoder(double biasMs) {
    const auto byteOf = [biasMs](TPulseShape shape) {
        TLowSpan spans[kMaxSpans];
        const std::size_t n = TSimSignal::ShapeSpans(shape, spans);
        for (std::size_t i = 0; i < n; ++i) {
            spans[i].EndMs += biasMs;
        }
        TUartChar c[kMaxUartChars];
        return UartReceive(spans, n, kUartBitMs, c, kMaxUartChars) == 1 ? c[0].Value : std::uint8_t{0x55};
    };
    const TClassify zero = ClassifyPulse(byteOf(TPulseShape::Short), 30, false);
    const TClassify one = ClassifyPulse(byteOf(TPulseShape::Long), 30, false);
    const TClassify flagZero = ClassifyPulse(byteOf(TPulseShape::Long), 55, false);
    const TClassify flagOne = ClassifyPulse(byteOf(TPulseShape::ExtraLong), 55, false);
    const TClassify marker = ClassifyPulse(byteOf(TPulseShape::Marker), 0, false);
    return zero.Valid && zero.Bit == 0 && one.Valid && one.Bit == 1 && flagZero.Valid && flagZero.Bit == 0 &&
           flagOne.Valid && flagOne.Bit == 1 && marker.Valid;
}

TEST(ReceiverBias, DefaultSitsInsideTheWindowTheDecoderAccepts) {
    EXPECT_TRUE(BiasFitsDecoder(kDefaultBiasMs));
    // The window is (-10.7, -3.6] ms; the default keeps about 3.5 ms to each edge.
    for (const double bias : {-10.6, -9.0, -5.0, -3.6}) {
        EXPECT_TRUE(BiasFitsDecoder(bias)) << bias;
    }
    for (const double bias : {-10.8, -3.5, 0.0, -20.0}) {
        EXPECT_FALSE(BiasFitsDecoder(bias)) << bias;
    }
}

TEST(ReceiverBias, DoublePulseGivesOneCharacter) {
    TLowSpan spans[kMaxSpans];
    const std::size_t n = TSimSignal::ShapeSpans(TPulseShape::Double, spans);
    for (std::size_t i = 0; i < n; ++i) {
        spans[i].EndMs += kDefaultBiasMs;
    }
    TUartChar c[kMaxUartChars];
    ASSERT_EQ(UartReceive(spans, n, kUartBitMs, c, kMaxUartChars), 1u);
    EXPECT_EQ(c[0].Value, 0x9C);
}

} // namespace
} // namespace tempix
