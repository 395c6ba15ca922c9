/*
 * Exercises the buffer with strings, whose copies and lifetimes matter more than those of plain
 * numbers, and compares the joined contents after each group of steps.
 */
#include <quillora/platform/common/PZBuffer.h>

#include "tests/support/Testing.h"

namespace Kestrava::Tests {
namespace {

using Words = PZBuffer<std::string>;

std::string joined(const Words& words) {
  std::string text;
  for (const std::string& word : words) text += word;
  return text;
}

TEST(Buffer, GrowsAsPromised) {
  const std::string letters[] = {"a", "b", "c", "d", "e"};
  Words single, block;
  for (const std::string& letter : letters) single.Append(letter);
  EXPECT_EQ(single.GetCapacity(), 8u);

  block.Resize(2, "x");
  block.Append(letters, 3);
  EXPECT_EQ(joined(block), "xxabc");
  // Five elements were needed and twice as many places were made. The assignment below keeps this
  // room instead of shrinking to 8.
  EXPECT_EQ(block.GetCapacity(), 10u);

  block = single;
  EXPECT_TRUE(block == single);
  EXPECT_EQ(block.GetCapacity(), 10u);
  EXPECT_EQ(block[5], nullptr);
  block.Reset();
  EXPECT_EQ(block.GetTail(), nullptr);
}

TEST(Buffer, RemovesByIndexOrValue) {
  Words words;
  for (const char* letter : {"a", "b", "c", "d", "e"}) words.Append(letter);
  // The last element fills the gap, so the order changes; the stable removal below keeps it.
  words.RemoveFast(0);
  EXPECT_EQ(joined(words), "ebcd");
  words.RemoveStable(std::string("b"));
  words.RemoveFast(std::string("absent"));
  words.RemoveStable(7);
  EXPECT_EQ(joined(words), "ecd");
}

TEST(Buffer, AppendsItsOwnElementsAndRefusesToOverflow) {
  const std::string word(40, 'w');
  Words words;
  words.Append(word);
  // The argument lies in the storage that growing replaces, so it must be copied before the old
  // elements go.
  words.Append(*words[0]);
  words.Append(words.GetData(), 2);
  EXPECT_EQ(joined(words), std::string(160, 'w'));

  // With 4 elements held, this asks for one more than `MaxSize`, and must be refused before
  // anything is read.
  EXPECT_FALSE(words.Append(words.GetData(), Words::MaxSize - 3));
  EXPECT_EQ(words.GetSize(), 4u);
}

}  // namespace
}  // namespace Kestrava::Tests
