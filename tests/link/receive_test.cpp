/*
 * Exercises the receive path. Bytes fed in reads of any size collect in a ReceiveBuffer, whose
 * Accept scans them for complete frames for the PC and hands each to a FrameSink. The shared
 * ReceiveFlags switch it between normal parsing, waiting for the hello, and a closed gate that
 * drops input. Tests cover frames split across reads, junk and impossible lengths ahead of a valid
 * frame, and floods larger than the buffer. They also check that the large buffer's untouched
 * pages take no memory.
 */
#include <gtest/gtest.h>

#include <random>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "link/bytes.h"
#include "link/receive.h"
#include "link_harness.h"

using namespace devlink;
using linktest::Bytes;

namespace {

struct CollectSink : FrameSink {
    // Keeps every delivered frame in arrival order for comparison.
    void Deliver(Frame&& f) override { frames.push_back(std::move(f)); }
    std::vector<Frame> frames;
};

// These frames begin with 0x5A, the byte the tests treat as the PC's, and carry their total length
// in bytes 2 and 3 (0x0E = 14 here) with a valid trailing checksum.
const Frame kIdentifyReply =
    Bytes({0x5A, 0x46, 0x00, 0x0E, 0xCD, 0x01, 0x02, 0x03, 0x04, 0xA1, 0x0F, 0x05, 0x01, 0x3B});
const Frame kReadAllDone = Bytes({0x5A, 0x46, 0x00, 0x07, 0x93, 0x01, 0x3B});
const Frame kHello = Bytes({0x5A, 0x80, 0x00, 0x06, 0x11, 0xF1});

// Joins frames into one stream, modelling several frames, or junk and a frame, arriving in one
// read.
Frame Cat(std::initializer_list<Frame> parts) {
    Frame out;
    for (const Frame& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Receiver {
    // Bundles a buffer of the given capacity with its flags and sink so Feed is a single Accept
    // call; tests set helloWait or gateClosed to 1 when they need those states.
    explicit Receiver(size_t capacity = 4096) : buffer(capacity) {}
    void Feed(const Frame& bytes) { buffer.Accept(bytes.data(), bytes.size(), flags, sink); }
    ReceiveBuffer buffer;
    ReceiveFlags flags;
    CollectSink sink;
};

// How many of the pages that hold bytes[0..n) are in memory: asked of the system page by page
// (QueryWorkingSetEx on Windows, mincore elsewhere).
size_t ResidentPages(const uint8_t* bytes, size_t n) {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const uintptr_t page = info.dwPageSize;
    // One query entry per page, from the page holding the first byte to the page holding the last;
    // a page counts when the system marks it valid.
    const uintptr_t first = reinterpret_cast<uintptr_t>(bytes) / page, last = (reinterpret_cast<uintptr_t>(bytes) + n - 1) / page;
    std::vector<PSAPI_WORKING_SET_EX_INFORMATION> pages(last - first + 1);
    for (size_t i = 0; i < pages.size(); ++i) pages[i].VirtualAddress = reinterpret_cast<void*>((first + i) * page);
    // On failure SIZE_MAX is returned, so every EXPECT_LE bound on it fails rather than passes.
    if (!QueryWorkingSetEx(GetCurrentProcess(), pages.data(), static_cast<DWORD>(pages.size() * sizeof pages[0])))
        return SIZE_MAX;
    size_t resident = 0;
    for (const auto& p : pages) resident += p.VirtualAttributes.Valid ? 1 : 0;
    return resident;
#else
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // The start is rounded down to a page boundary: 10000 bytes beginning 100 bytes into a
    // 4096-byte page span 10100 bytes, three pages; mincore sets the low bit of a page's entry
    // when it is resident.
    const uintptr_t start = reinterpret_cast<uintptr_t>(bytes) / page * page;
    const size_t length = reinterpret_cast<uintptr_t>(bytes) + n - start;
    std::vector<unsigned char> in((length + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), length, in.data()) != 0) return SIZE_MAX;
    size_t resident = 0;
    for (unsigned char c : in) resident += c & 1;
    return resident;
#endif
}

}  // namespace

#if defined(__SANITIZE_THREAD__)
// Set when ThreadSanitizer is on, detected by GCC's predefined macro or Clang's __has_feature.
#define DARVIX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DARVIX_TSAN 1
#endif
#endif

// The 4 MB buffer is zero without being written: only the pages that received bytes have reached
// take memory, with the C library's allocator natively and the system's heap on Windows.
TEST(ReceiveBuffer, HoldsMemoryOnlyWhereBytesHaveCome) {
#ifdef DARVIX_TSAN
    GTEST_SKIP() << "ThreadSanitizer's allocator writes every block it hands out";
#endif
    Receiver r(kReceiveBufferSize);
    // Used only in failure messages; before any byte arrives at most two resident pages are
    // allowed.
    const size_t pages = (kReceiveBufferSize + 4095) / 4096;
    EXPECT_LE(ResidentPages(r.buffer.data(), r.buffer.capacity()), 2u) << "of " << pages;
    // Waiting for the hello, 10000 bytes stay in the buffer: three pages, four if not aligned.
    r.flags.helloWait = 1;
    r.Feed(Frame(10000, 0x11));
    ASSERT_EQ(r.buffer.fill(), 10000u);
    EXPECT_LE(ResidentPages(r.buffer.data(), r.buffer.capacity()), 4u) << "of " << pages;
    // After the residency checks, the unwritten tail is sampled every 4093 bytes, a stride that
    // shifts position within pages, and must read as zero.
    for (size_t i = r.buffer.fill(); i < r.buffer.capacity(); i += 4093) ASSERT_EQ(r.buffer.data()[i], 0) << i;
}

TEST(ParseReceived, ReadsCutAnywhereGiveTheSameFrames) {
    // Two replies with a foreign frame (to the DSP unit) between them, in reads of every size.
    const Frame foreign = Bytes({0x46, 0x5A, 0x00, 0x06, 0xCC, 0x72});
    const Frame stream = Cat({kIdentifyReply, foreign, kReadAllDone});
    // The stream is 14 + 6 + 7 = 27 bytes; every read size from 1 to 27 must give the two replies,
    // skip the foreign frame and leave the buffer empty.
    for (size_t cut = 1; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        Receiver r;
        for (size_t at = 0; at < stream.size(); at += cut)
            r.Feed(Frame(stream.begin() + at, stream.begin() + std::min(stream.size(), at + cut)));
        ASSERT_EQ(r.sink.frames.size(), 2u);
        EXPECT_EQ(r.sink.frames[0], kIdentifyReply);
        EXPECT_EQ(r.sink.frames[1], kReadAllDone);
        EXPECT_EQ(r.buffer.fill(), 0u);
    }
}

TEST(ParseReceived, ReplySplitThreeAndRestIsQueuedOnceAfterTheSecondRead) {
    Receiver r;
    // The first three bytes are kept and nothing is delivered; the second read completes the
    // 14-byte reply and delivers it exactly once.
    r.Feed(Frame(kIdentifyReply.begin(), kIdentifyReply.begin() + 3));
    EXPECT_TRUE(r.sink.frames.empty());
    EXPECT_EQ(r.buffer.fill(), 3u);
    r.Feed(Frame(kIdentifyReply.begin() + 3, kIdentifyReply.end()));
    ASSERT_EQ(r.sink.frames.size(), 1u);
    EXPECT_EQ(r.sink.frames[0], kIdentifyReply);
}

TEST(ParseReceived, ImpossibleLengthsResynchronise) {
    // Each junk prefix declares a length no frame can have: too short for header and checksum, or
    // too long for the PC. 0x0323 = 803 is one more than DiagnosticsDump accepts inbound. The
    // parser must drop the junk, find the following reply and end empty.
    const struct {
        const char* what;
        Frame junk;
    } cases[] = {
        {"length 0 for the PC", Bytes({0x5A, 0x46, 0x00, 0x00})},
        {"length 3 for the PC", Bytes({0x5A, 0x80, 0x00, 0x03, 0x11})},
        {"length 5 for the PC", Bytes({0x5A, 0x46, 0x00, 0x05, 0xCD})},
        {"length 803 for the PC", Bytes({0x5A, 0x46, 0x03, 0x23, 0xD7})},
        {"length 65535 for the PC", Bytes({0x5A, 0x46, 0xFF, 0xFF})},
        {"foreign length 0", Bytes({0x46, 0x5A, 0x00, 0x00})},
        {"foreign length 2", Bytes({0x00, 0x00, 0x00, 0x02, 0x00})},
        {"zeros", Frame(37, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Receiver r;
        r.Feed(Cat({c.junk, kIdentifyReply}));
        ASSERT_EQ(r.sink.frames.size(), 1u);
        EXPECT_EQ(r.sink.frames[0], kIdentifyReply);
        EXPECT_EQ(r.buffer.fill(), 0u);
    }
}

TEST(ParseReceived, IncompleteFrameWaitsAndShortInputIsLeftAlone) {
    Receiver r;
    r.Feed(Bytes({0x5A, 0x46, 0x00}));  // fewer than 5 bytes: not even looked at
    EXPECT_EQ(r.buffer.fill(), 3u);
    // The six bytes now held announce 0x000E = 14, so the frame waits for eight more.
    r.Feed(Bytes({0x0E, 0xCD, 0x01}));
    EXPECT_TRUE(r.sink.frames.empty());
    EXPECT_EQ(r.buffer.fill(), 6u);
}

TEST(ParseReceived, ClosedGateDropsEverything) {
    Receiver r;
    r.Feed(Frame(kIdentifyReply.begin(), kIdentifyReply.begin() + 7));
    // Closing the gate discards the seven bytes already held as well as the new frame; after
    // reopening, the reply's last seven bytes lack its header and are not delivered.
    r.flags.gateClosed = 1;
    r.Feed(kReadAllDone);
    EXPECT_TRUE(r.sink.frames.empty());
    EXPECT_EQ(r.buffer.fill(), 0u);
    r.flags.gateClosed = 0;
    r.Feed(Frame(kIdentifyReply.begin() + 7, kIdentifyReply.end()));  // the head is gone
    EXPECT_TRUE(r.sink.frames.empty());
}

TEST(HelloWait, OnlyTheHelloAtTheEndOfTheBytesCounts) {
    // The hello counts only when it ends the bytes received so far with a valid checksum, even
    // when split or preceded by junk and a reply. Recognition delivers it alone, clears helloWait,
    // closes the gate and empties the buffer.
    const struct {
        const char* what;
        std::vector<Frame> reads;
        bool recognised;
    } cases[] = {
        {"alone", {kHello}, true},
        {"after other bytes in the same read", {Cat({Bytes({1, 2, 3}), kIdentifyReply, kHello})}, true},
        {"split over two reads", {Frame(kHello.begin(), kHello.begin() + 3),
                                  Frame(kHello.begin() + 3, kHello.end())}, true},
        {"followed by a byte", {Cat({kHello, Bytes({0x00})})}, false},
        {"wrong checksum", {Bytes({0x5A, 0x80, 0x00, 0x06, 0x11, 0xF2})}, false},
        {"a reply only", {kIdentifyReply}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Receiver r;
        r.flags.helloWait = 1;
        for (const Frame& f : c.reads) r.Feed(f);
        if (c.recognised) {
            ASSERT_EQ(r.sink.frames.size(), 1u);
            EXPECT_EQ(r.sink.frames[0], kHello);
            EXPECT_EQ(r.flags.helloWait.load(), 0);
            EXPECT_EQ(r.flags.gateClosed.load(), 1);
            EXPECT_EQ(r.buffer.fill(), 0u);
        } else {
            // Nothing else is ever parsed while waiting for the hello.
            EXPECT_TRUE(r.sink.frames.empty());
            EXPECT_EQ(r.flags.helloWait.load(), 1);
            EXPECT_EQ(r.flags.gateClosed.load(), 0);
        }
    }
}

TEST(ReceiveBuffer, FloodsNeverOverrun) {
    // Seed 7 makes the 5 MiB + 3 random bytes the same on every run.
    std::mt19937 random(7);
    Frame flood(5 * 1024 * 1024 + 3);
    for (uint8_t& b : flood) b = static_cast<uint8_t>(random());

    // Waiting for the hello: the oldest bytes give way; a hello at the end is still seen.
    Receiver hello(kReceiveBufferSize);
    hello.flags.helloWait = 1;
    // The flood exceeds the buffer, so the fill must stay within capacity while the hello sent
    // afterwards is still recognised.
    hello.Feed(flood);
    EXPECT_LE(hello.buffer.fill(), hello.buffer.capacity());
    hello.Feed(kHello);
    ASSERT_EQ(hello.sink.frames.size(), 1u);

    // Gate open, a small buffer: garbage comes and goes, frames after it are found.
    Receiver open(256);
    open.Feed(flood);
    EXPECT_LE(open.buffer.fill(), open.buffer.capacity());
    // Random bytes can happen to form frames; any delivered must be 6 to kMaxReceivedFrameLength
    // bytes long and match their own length field.
    for (const Frame& f : open.sink.frames) {
        ASSERT_GE(f.size(), 6u);
        ASSERT_LE(f.size(), kMaxReceivedFrameLength);
        EXPECT_EQ(f.size(), GetU16BE(&f[2]));
    }
    open.buffer.Clear();
    open.sink.frames.clear();
    // 3000 zero bytes, over ten times the 256-byte capacity, must be skipped so the reply after
    // them is found.
    open.Feed(Cat({Frame(3000, 0), kIdentifyReply}));
    ASSERT_EQ(open.sink.frames.size(), 1u);
    EXPECT_EQ(open.sink.frames[0], kIdentifyReply);
}
