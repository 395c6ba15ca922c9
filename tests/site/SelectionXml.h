#pragma once

// The XML of regions and clips, as a project holds it.

#include <quillora/quillora.h>

#include <vector>

namespace Kestrava::Site {

using namespace Quillora::SDK::Interface;

/// `<tag attributes>content</tag>`.
std::string tag(const std::string& name, const std::string& content, const std::string& attributes = "");

/// The attributes `name='value'` for pairs of a name and a number.
std::string numbers(std::initializer_list<std::pair<const char*, double>> attributes);

/// "Plane" elements for the points with n · p + d ≥ 0.
std::string planesXml(const std::vector<PZVector4d>& planes);

/// "Tree" elements that name scans.
std::string treesXml(const std::vector<std::string>& scanIds);

// `common` is the content of the selection's "CommonProperties".

/// A box as two prisms, whose planes face both ways.
std::string rectangleXml(const PZBox& box, const std::string& common = "");

/// One upright prism from `low` to `high` for each triangle.
std::string lassoXml(const std::vector<std::array<PZVector2d, 3>>& triangles, double low, double high,
                     const std::string& common = "");
std::string slabXml(const PZVector4d& plane, double distance, const std::string& common = "");
std::string spheresXml(const std::vector<PZVector4d>& spheres, const std::string& common = "");
std::string octreeXml(const PZVector3d& min, double size, int depth, const std::vector<uint32_t>& codes,
                      const std::string& common = "");
std::string multiXml(const std::string& selections, const std::string& common = "");

/// The attributes and content of a node of an operation tree.
struct TreeXml {
  static TreeXml leaf(const std::string& selection);
  static TreeXml combined(int flag, const TreeXml& left, const TreeXml& right);
  std::string as(const std::string& name) const { return tag(name, content, attributes); }

  std::string attributes, content;
};

/// Its id is "id-" and its name.
std::string layerXml(const std::string& name, int index, bool visible, const TreeXml& tree);

/// Volume i is paired with the planes `paired[i]`.
std::string clipNodeXml(const std::vector<std::string>& selections, bool clipOutside,
                        const std::vector<std::string>& scanIds = {}, const std::vector<std::string>& paired = {});

/// The content of a "MultiSpatialFilter" or of "ClippingBoundaries".
std::string clipSetXml(const std::string& nodes, int flag = 0);

std::string segmentListXml(const std::string& layers, const std::string& clipSet = "", const TreeXml& deleted = {});

}  // namespace Kestrava::Site
