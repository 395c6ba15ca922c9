/*
 * Composes the XML of selections, layers and clips from the inside out. tag() and numbers() do the
 * formatting, and the functions for the shapes wrap their geometry with selectionXml(). A finished
 * selection goes into a leaf of a TreeXml, for a layer or the deleted points, or into a clip node.
 * segmentListXml() joins the layers, the clip set and the tree of deleted points at the end.
 */
#include "tests/site/SelectionXml.h"

#include <zlib.h>

#include <charconv>

namespace Kestrava::Site {
namespace {

std::string valueXml(const std::string& name, int value) { return tag(name, "", numbers({{"Value", value}})); }

// `kind` becomes part of the tag: "Lasso" gives "LassoSelection". The common properties come
// before the geometry.
std::string selectionXml(const std::string& kind, const std::string& geometry, const std::string& common) {
  return tag(kind + "Selection", tag("CommonProperties", common) + geometry);
}

std::string prismsXml(const std::vector<std::array<PZVector2d, 3>>& triangles, double low, double high) {
  std::string volumes;
  for (const auto& corners : triangles) {
    // Both normals point up, so the lower plane faces into the prism and the upper one out of it.
    std::vector<PZVector4d> planes{{0, 0, 1, -low}, {0, 0, 1, -high}};
    for (int i = 0; i < 3; ++i) {
      const PZVector2d along = corners[(i + 1) % 3] - corners[i];
      // The plane through an edge, with a normal as long as the edge and pointing to its right.
      // From (1, 2) to (5, 2) it is (0, -4, 0, 8), which is 0 at y = 2. The sides thus face
      // outwards for a counterclockwise triangle and inwards for a clockwise one.
      planes.emplace_back(along.y, -along.x, 0, along.cross(corners[i]));
    }
    volumes += tag("Volume", tag("Planes", planesXml(planes)));
  }
  return tag("VolumeInfo", tag("VolumeLists", volumes));
}

std::string base64(const std::vector<unsigned char>& bytes) {
  constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Takes six bits at a time, which may straddle two bytes, so two are joined into 16 bits and
  // shifted down. For the bytes 77 and 97 at bit 6, the shift is 4 and the result 22, a "W". Past
  // the last byte zeros fill up, and no "=" follows: one byte gives two characters.
  for (size_t bit = 0; bit < 8 * bytes.size(); bit += 6) {
    const int pair = bytes[bit / 8] << 8 | (bit / 8 + 1 < bytes.size() ? bytes[bit / 8 + 1] : 0);
    text += Alphabet[pair >> (10 - bit % 8) & 63];
  }
  return text;
}

}  // namespace

std::string tag(const std::string& name, const std::string& content, const std::string& attributes) {
  return "<" + name + " " + attributes + ">" + content + "</" + name + ">";
}

std::string numbers(std::initializer_list<std::pair<const char*, double>> attributes) {
  std::string text;
  for (const auto& [name, value] : attributes) {
    // Room for any finite double in fixed notation: the largest has 309 digits before the point,
    // and the smallest need fewer than 330 characters. Fixed notation avoids exponents, and
    // to_chars() writes the fewest digits that read back as the same value, whatever the locale.
    char digits[400];
    // The space in front lets the result follow other attributes directly, as in layerXml().
    text.append(" ")
        .append(name)
        .append("='")
        .append(digits, std::to_chars(digits, std::end(digits), value, std::chars_format::fixed).ptr)
        .append("'");
  }
  return text;
}

std::string planesXml(const std::vector<PZVector4d>& planes) {
  std::string xml;
  for (const auto& [x, y, z, d] : planes) xml += tag("Plane", "", numbers({{"X", x}, {"Y", y}, {"Z", z}, {"D", d}}));
  return xml;
}

std::string treesXml(const std::vector<std::string>& scanIds) {
  std::string xml;
  for (const std::string& id : scanIds) xml += tag("Tree", tag("FileId", "", "Value='" + id + "'"));
  return xml;
}

std::string rectangleXml(const PZBox& box, const std::string& common) {
  const PZVector3d &min = box.getMin(), &max = box.getMax();
  const PZVector2d a(min.x, min.y), b(max.x, min.y), c(max.x, max.y), d(min.x, max.y);
  // The triangles share the diagonal from a to c. The first runs counterclockwise and the second
  // clockwise, so their side planes face opposite ways.
  return selectionXml("Rectangle", prismsXml({{a, b, c}, {a, d, c}}, min.z, max.z), common);
}

std::string lassoXml(const std::vector<std::array<PZVector2d, 3>>& triangles, double low, double high,
                     const std::string& common) {
  return selectionXml("Lasso", prismsXml(triangles, low, high), common);
}

std::string slabXml(const PZVector4d& plane, double distance, const std::string& common) {
  const std::string info = numbers({{"PlaneX", plane.x},
                                    {"PlaneY", plane.y},
                                    {"PlaneZ", plane.z},
                                    {"PlaneDistance", plane.w},
                                    {"distance", distance}});
  return selectionXml("Plane", tag("PlaneInfo", "", info), common);
}

std::string spheresXml(const std::vector<PZVector4d>& spheres, const std::string& common) {
  std::string list;
  for (const auto& [x, y, z, radius] : spheres)
    list += tag("Sphere", "", numbers({{"X", x}, {"Y", y}, {"Z", z}, {"Radius", radius}}));
  return selectionXml("Sphere", tag("SphereInfo", tag("SphereLists", list)), common);
}

std::string octreeXml(const PZVector3d& min, double size, int depth, const std::vector<uint32_t>& codes,
                      const std::string& common) {
  // compressBound() gives the most that the packed codes can take. compress() then replaces it
  // with the size used, and the resize drops the unused tail, which would otherwise end up in the
  // text.
  uLongf packedSize = compressBound(codes.size() * sizeof codes[0]);
  std::vector<unsigned char> packed(packedSize);
  // Packs the codes as they lie in memory, four bytes each in the byte order of the machine.
  compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(codes.data()), codes.size() * sizeof codes[0]);
  packed.resize(packedSize);
  const std::string info = numbers({{"MinX", min.x},
                                    {"MinY", min.y},
                                    {"MinZ", min.z},
                                    {"Size", size},
                                    {"MaxDepth", depth},
                                    {"ElementNumber", codes.size()}});
  return selectionXml("Octree", tag("OctreeInfo", "", info + " Data='" + base64(packed) + "'"), common);
}

// `selections` is the joined results of the other functions for selections.
std::string multiXml(const std::string& selections, const std::string& common) {
  return selectionXml("Multi", tag("MultiSelectionList", selections), common);
}

// A node's tag depends on its place in the tree, so the parts stay apart until the parent, or the
// list at the top, names them with as().
TreeXml TreeXml::leaf(const std::string& selection) { return {"LeafNode='1'", tag("ImpFilter", selection)}; }

// Nests to any depth: combined(flag, leaf(a), combined(flag, leaf(b), leaf(c))) puts the inner
// pair in "RightChildNode".
TreeXml TreeXml::combined(int flag, const TreeXml& left, const TreeXml& right) {
  return {numbers({{"OperationFlag", flag}}), left.as("LeftChildNode") + right.as("RightChildNode")};
}

std::string layerXml(const std::string& name, int index, bool visible, const TreeXml& tree) {
  return tag("Layer", "<Color R='1' G='0.5' B='0'/>" + tag("OperationTree", tree.as("RootNode")),
             "Id='id-" + name + "' Name='" + name + "'" + numbers({{"Index", index}, {"Visible", visible}}));
}

std::string clipNodeXml(const std::vector<std::string>& selections, bool clipOutside,
                        const std::vector<std::string>& scanIds, const std::vector<std::string>& paired) {
  std::string filters, limitBoxes;
  // Numbers the volumes from 0 in the order given. The limit boxes carry no number, so their
  // position alone pairs them with a volume.
  for (int order = 0; const std::string& selection : selections) {
    filters += tag("GeometryVolumeFilter", selection, numbers({{"GeometryVolumeFilterOrder", order++}}));
  }
  for (const std::string& planes : paired) limitBoxes += tag("MultiPlaneFilter", tag("PlaneList", planes));
  // `clipOutside` is written as 1 or 0. The lists appear even when they are empty.
  return tag("ClipNode", tag("AllGeometryVolumeFilters", filters) + tag("LimitBoxList", limitBoxes) +
                             tag("TreeList", treesXml(scanIds)) + valueXml("ClipOutSide", clipOutside));
}

std::string clipSetXml(const std::string& nodes, int flag) {
  return tag("AllSpatialFilters", nodes) + valueXml("OperationFlag", flag);
}

// `clipSet` is what clipSetXml() returns. The default `deleted` yields a "RootNode" without
// attributes or content.
std::string segmentListXml(const std::string& layers, const std::string& clipSet, const TreeXml& deleted) {
  return tag("PointCloudSegmentList", tag("RegionManager", tag("RegionArray", layers)) +
                                          tag("DeleteRegionManager", tag("DeleteRegion", deleted.as("RootNode"))) +
                                          tag("ClipManager", tag("MultiSpatialFilter", clipSet)));
}

}  // namespace Kestrava::Site
