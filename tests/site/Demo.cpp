/*
 * Writes a demo project of a hall: a scan file for each station, and a project file that refers to
 * them and adds regions, view states, measurements, an asset and a preview image. The helpers each
 * return a piece of XML, which writeDemo joins once every scan has been written. The coordinates
 * in these pieces have to agree with each other, so moving a crate means changing several of them.
 */
#include "tests/site/Demo.h"

#include "tests/site/Hall.h"
#include "tests/site/ProjectXml.h"

#include <filesystem>

namespace Kestrava::Site {
namespace {

/// Each scan's name and its file's name, its id and where it stands.
struct Station {
  std::string name;
  std::string id;
  PZVector3d position;
};

const Station Stations[] = {{"West", WestId, {-18, -3, 1.6}},
                            {"Middle", "{5D0B7E41-9C26-4F3A-B8E5-21A6C4D9F702}", {0, 0, 1.6}},
                            {"East", "{A83F12C6-7E54-4B91-9D0A-6C2E5F8B3D14}", {18, 4, 1.6}}};

/// The floor is a region, the red crate another that is hidden, the yellow one is deleted and the roof is clipped off.
std::string regionsXml(const std::string& clips) {
  const auto boxed = [](const PZBox& box) { return TreeXml::leaf(multiXml(rectangleXml(box))); };
  // The boxes begin at z = 0.02 and not at 0, so the floor beneath the crates stays out of them.
  return segmentListXml(layerXml("Floor", 1, true, TreeXml::leaf(slabXml({0, 0, 1, 0}, 0.02))) +
                            layerXml("Red crate", 2, false, boxed({{8.9, -3.1, 0.02}, {15.1, -0.4, 2.7}})),
                        clips, boxed({{11.9, 2.9, 0.02}, {14.1, 5.1, 1.3}}));
}

std::string viewStatesXml(const std::string& clips) {
  const std::string overview = cameraXml({-45, -40, 35}, {0, 0, 0}) + tag("ClippingBoundaries", clips);
  // The limit box, x from 7 to 17 and y from -5 to 7, encloses the boxes of both the red and the
  // yellow crate. The hidden scan is named by its id, which must match the station's.
  const std::string crates = cameraXml({4, -9, 5}, {12, 0, 1}) +
                             tag("LimitBox", cornersXml({{7, -5, -1}, {17, 7, 4}})) +
                             tag("ScanLocations", "<Status ID='" + std::string(WestId) + "' Visible='0'/>");
  return tag("ViewStates", tag("ViewState", overview, "ID='overview' Title='From above' PointSize='1'") +
                               tag("ViewState", crates, "ID='crates' Title='The crates' PointSize='2'"));
}

// The picks are 7.6 + 7.6 = 15.2 m apart, and the note's position lies within the red crate's box,
// just below its top at 2.7.
const std::string Measurements = R"(
  <Measurements>
    <qoDistance><NodeName Value='Between the columns'/><Pick1 x='-7.6' y='8' z='1'/><Pick2 x='7.6' y='8' z='1'/></qoDistance>
    <qoNote><Text Value='To be moved'/><Position x='12' y='-3' z='2.6'/></qoNote>
  </Measurements>)";

// The attachment points lie on top of the crate, at z = 2.6, and halfway across it: -14 + 2.5 / 2
// = -12.75. A crate that moves needs new points as well.
const std::string Assets = R"(
  <AssetCollection>
    <AssetInfo AssetId='{6F1C2A9E-53B7-4D08-9A41-7C0D5E2B8F13}' AssetName='Blue crate'>
      <AssetBoundingBox sizeX='2.5' sizeY='6' sizeZ='2.6'><tform><T x='-14' y='1'/></tform></AssetBoundingBox>
      <AssetAttachmentPoints><T x='-12.75' y='2' z='2.6'/><T x='-12.75' y='6' z='2.6'/></AssetAttachmentPoints>
    </AssetInfo>
  </AssetCollection>)";

/// The least that a JPEG can be: eight by eight grey pixels.
std::string previewImage() {
  using namespace std::string_literals;
  const std::string oneCodeForZero = "\x01"s + std::string(16, '\0');
  // The s suffix keeps the zero bytes: made from a plain literal, the string would end at the
  // first of them.
  return "\xFF\xD8\xFF\xDB\x00\x43\x00"s + std::string(64, '\x01') +
         "\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00"s + "\xFF\xC4\x00\x14\x00"s + oneCodeForZero +
         "\xFF\xC4\x00\x14\x10"s + oneCodeForZero + "\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x3F\xFF\xD9"s;
}

}  // namespace

bool writeDemo(const std::string& folder, size_t pointsPerScan) {
  // The folder for the scans must exist before the first is written. Existing folders are no
  // error, so a demo can be written over an earlier one.
  std::filesystem::create_directories(folder + "/hall Support");

  std::string scans;
  for (const auto& [name, id, position] : Stations) {
    const HallScan scan(position, pointsPerScan);
    ScanBuilder builder = scan.builder();
    builder.id = PZString(id.c_str()).wide();
    // The project refers to the scan by this relative path, so the whole folder can be moved; only
    // the write below puts the folder in front.
    const std::string file = "hall Support/" + name + ".pzs";
    // Gives up before the project file is written, leaving the scans already written where they
    // are.
    if (builder.write(PZString((std::filesystem::path(folder) / file).c_str()).c_str()) != PZCode::Ok) return false;
    scans += scanXml(id, file, "<NodeName Value='" + name + " station'/>" + placementXml(builder));
  }

  // The same clipping, around the plane z = 9, goes into the project's regions and into the
  // overview's view state.
  const std::string clips = clipSetXml(clipNodeXml({slabXml({0, 0, 1, -9}, 0.5)}, false)), preview = previewImage();
  writeProject(PZString((folder + "/hall.pzp").c_str()).wide(), scans,
               regionsXml(clips) + viewStatesXml(clips) + Measurements + Assets +
                   tag("PreviewImage", "", numbers({{"ImageSize", preview.size()}})),
               {{"preview.jpg", preview}});
  return true;
}

}  // namespace Kestrava::Site
