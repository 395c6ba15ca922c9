/*
 * Sends one id through its legacy, printed and string forms and back, and expects malformed text
 * to give the nil id.
 */
#include <quillora/platform/common/PZUUID.h>

#include "tests/support/Testing.h"

namespace Kestrava::Tests {
namespace {

TEST(Uuid, ReadsAllThreeForms) {
  const PZUUID id("0a1b2c3d-0000-4000-8000-00000000000f");
  EXPECT_EQ(PZUUID::CreateLegacyString(id), L"{0A1B2C3D-0000-4000-8000-00000000000F}");
  EXPECT_EQ(PZUUID::CreateFromLegacyString(PZUUID::CreateLegacyString(id)), id);
  EXPECT_EQ(PZUUID(id.print()), id);
  EXPECT_EQ(PZUUID(id.getString()), id);

  for (const char* text : {"", "{}", "{", "0a1b2c3d-0000-4000-8000-00000000000x"})
    EXPECT_EQ(PZUUID(text), PZUUID::nil());
  // Each default construction makes a fresh id, not nil.
  EXPECT_NE(PZUUID(), PZUUID());
}

}  // namespace
}  // namespace Kestrava::Tests
