/*
 * Checks how a transform element is read into an existing transform and how a rotation survives
 * being written and read back.
 */
#include <quillora/projectfile/elements/TransformElements.h>
#include <quillora/projectfile/loading/TransformElements.h>

#include "tests/support/Testing.h"

namespace Kestrava::Tests {
namespace {

TEST(TransformElements, ReadsBackARotationAndIgnoresTheScaling) {
  const PZRotationMatrix rotation = PZRotationMatrix::fromDegrees({10, 20, 30});
  PZTransform transform(rotation, {1, 2, 3});
  // An empty element resets the rotation but leaves the translation; once a translation exists,
  // its unset X and Z read as 0.
  CpzpTransform element;
  transformFromElement(&element, transform);
  EXPECT_EQ(transform, PZTransform::fromTranslation({1, 2, 3}));

  element.CreateTranslation()->SetY(5);
  element.CreateScaling()->SetX(2);
  rotationToElement(rotation, element.CreateRotation());
  transformFromElement(&element, transform);
  EXPECT_EQ(transform, PZTransform(rotation, {0, 5, 0}));
}

}  // namespace
}  // namespace Kestrava::Tests
