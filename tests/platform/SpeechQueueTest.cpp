#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SpeechQueue.h"

namespace vk {
namespace {

using K = SpeechKind;

struct Said {
    K kind;
    std::string text;
};

std::vector<std::string> drain(SpeechQueue& q) {
    std::vector<std::string> out;
    SpeechQueue::Item item;
    while (q.pop(item))
        out.push_back(item.text.str());
    return out;
}

struct QueueCase {
    const char* name;
    std::vector<Said> pushed;
    std::vector<std::string> spoken;
};

TEST(SpeechQueue, OrderReplacementAndOverflow) {
    const std::vector<QueueCase> cases = {
        {"in order", {{K::Signal, "a"}, {K::Stop, "b"}, {K::Message, "c"}}, {"a", "b", "c"}},
        // The stale distance goes; the fresh one is said after what came before it.
        {"same kind replaces",
         {{K::Stop, "1000 yards"}, {K::Signal, "green"}, {K::Stop, "500 yards"}},
         {"green", "500 yards"}},
        {"AWS first",
         {{K::Signal, "a"}, {K::Stop, "b"}, {K::Aws, "aws"}, {K::Message, "c"}},
         {"aws", "a", "b", "c"}},
        // Every kind waiting: one more text replaces its kind's, so the ring
        // never loses a kind's newest text.
        {"every kind waiting",
         {{K::Signal, "1"},
          {K::Restriction, "2"},
          {K::Stop, "3"},
          {K::Message, "4"},
          {K::Report, "5"},
          {K::Prompt, "6"},
          {K::Screen, "7"},
          {K::Answer, "8"},
          {K::Aws, "9"},
          {K::Signal, "10"}},
         {"9", "2", "3", "4", "5", "6", "7", "8", "10"}},
    };
    for (const QueueCase& c : cases) {
        SpeechQueue q;
        for (const Said& s : c.pushed)
            q.push(s.kind, s.text);
        EXPECT_EQ(drain(q), c.spoken) << c.name;
        EXPECT_TRUE(q.empty()) << c.name;
    }
}

TEST(SpeechQueue, WrapsRoundTheRingAndKeepsLongTextsShort) {
    SpeechQueue q;
    // Many pushes and pops walk the head round the ring several times.
    for (int i = 0; i < 50; ++i) {
        q.push(K::Signal, "s" + std::to_string(i));
        q.push(K::Stop, "t" + std::to_string(i));
        SpeechQueue::Item item;
        ASSERT_TRUE(q.pop(item));
        EXPECT_EQ(item.text.str(), "s" + std::to_string(i));
        ASSERT_TRUE(q.pop(item));
        EXPECT_EQ(item.text.str(), "t" + std::to_string(i));
    }
    q.push(K::Message, std::string(1000, 'x'));
    SpeechQueue::Item item;
    ASSERT_TRUE(q.pop(item));
    EXPECT_EQ(item.text.size(), SpeechQueue::TextCapacity);
    EXPECT_FALSE(q.pop(item));
}

} // namespace
} // namespace vk
