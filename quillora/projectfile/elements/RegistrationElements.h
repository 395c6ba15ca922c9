/*
 * Declares the registration record: the shots, groups, maps, targets, attachments and queued
 * merges under one Project element. Poses hang on shots, groups and maps as a Transform, and the
 * quality of an alignment hangs on the group it produced. Entries refer to others by id strings,
 * which nothing here resolves or checks. Many tags differ from the class names, such as "map" for
 * ElevationMap and "LaserRegInfo" for LaserRegistrationInfo, so search a stored file by the tag in
 * XML_ELEMENT.
 */
#pragma once

#include <quillora/projectfile/elements/TargetElements.h>
#include <quillora/projectfile/elements/TransformElements.h>

namespace Kestrava::Brimvale::Project {

// MergeType stands in RegistrationMergeInfo, which names the two sides by id only; this value
// tells whether scans or groups are merged.
inline constexpr CxmlEnumeration MergeTypeNames{L"MERGE_TYPE_SCAN|MERGE_TYPE_GROUP", 1};
inline constexpr CxmlEnumeration AlignmentLevelNames{
    L"UNKNOWN|NOT_ALIGNED|USER_ALIGNED|AUTO_ALIGNED|COARSE_ALIGNED|FINE_ALIGNED", 1};
// The number here is 3, as is the default of the status attribute, while the other lists in this
// header have 1.
inline constexpr CxmlEnumeration RegistrationStatusNames{L"OK|QUALITY_WARNING|COULD_NOT_COMPUTE", 3};
inline constexpr CxmlEnumeration AttachmentTypeNames{
    L"ATTACHMENT_TYPE_IMAGE|ATTACHMENT_TYPE_PDF|ATTACHMENT_TYPE_BINARY", 1};

/// The record of how the scans were registered.
class CpzpProject final : public CxmlElement {
  // Shots, groups and maps are all direct lists of the project. The groups nest further, so the
  // GroupInfo list holds just the outermost ones.
  XML_ELEMENT(CpzpProject, "Project")
  XML_ATTRIBUTE(std::wstring, Ver, "ver", L"1.0.0")
  XML_ATTRIBUTE(std::wstring, App, "app", L"Kestrava Tovik")
  XML_ATTRIBUTE(std::wstring, Path, "path")
  XML_ATTRIBUTE(std::wstring, Cache, "cache")
  XML_SLOT(ToGridFromWorld)
  XML_LIST(ShotInfo)
  XML_LIST(GroupInfo)
  XML_LIST(ElevationMap)
  XML_LIST(MonumentTarget)
  XML_LIST(ObservationTarget)
  XML_LIST(ExtractedTarget)
  XML_LIST(SphereObservation)
  XML_LIST(CheckerboardObservation)
  XML_LIST(VirtualScanLocations)
  XML_LIST(PublishInfoTarget)
  XML_LIST(QueueItemInfo)
  XML_LIST(LinkedScanInfo)
  XML_LIST(Attachment)
};

// The slot is found under the class's name but stored under the tag "GridTransform". With no
// attributes of its own, the element counts as default when its Transform does.
class CpzpToGridFromWorld final : public CxmlElement {
  XML_ELEMENT(CpzpToGridFromWorld, "GridTransform", DefaultWhenSlotsAre)
  XML_SLOT(Transform)
};

class CpzpShotInfo final : public CxmlElement {
  // Shot, thumbnail and header each have a GUID and a matching "ver" attribute; set the two
  // together, or the version would belong to another GUID. These pairs are left out while they
  // have their defaults, so a purely local shot can be stored with little more than its id, paths
  // and Transform.
  XML_ELEMENT(CpzpShotInfo, "ShotInfo")
  XML_ATTRIBUTE(std::wstring, Name, "name", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Id, "id")
  XML_ATTRIBUTE(std::wstring, PCPid, "PCPid", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Path, "path")
  XML_ATTRIBUTE(std::wstring, RelativePath, "relativePath")
  XML_ATTRIBUTE(std::wstring, RawScanPath, "rawScanPath", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, RelativeRawScanPath, "relativeRawScanPath", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, ShotCorvexGUID, "shotCorvexGUID", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, ShotCorvexGUIDver, "shotCorvexGUIDver", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, ThumbnailCorvexGUID, "thumbnailCorvexGUID", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, ThumbnailCorvexGUIDver, "thumbnailCorvexGUIDver", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, HeaderCorvexGUID, "headerCorvexGUID", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, HeaderCorvexGUIDver, "headerCorvexGUIDver", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Hash, "hash", WriteWhenChanged)
  XML_SLOT(Transform)
};

// Groups nest through their own list, so a search by id has to recurse. A group has one slot for a
// map, where the project has a list of them.
class CpzpGroupInfo final : public CxmlElement {
  XML_ELEMENT(CpzpGroupInfo, "GroupInfo")
  XML_ATTRIBUTE(std::wstring, Name, "name", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, Id, "id")
  XML_SLOT(ElevationMap)
  XML_SLOT(Transform)
  XML_SLOT(LaserRegistrationInfo)
  XML_LIST(GroupInfo)
};

class CpzpLaserRegistrationInfo final : public CxmlElement {
  // Of the attributes, only "isReg" is not marked WriteWhenChanged. The rest may be absent, and
  // then take their defaults: a missing level reads as 1 and a missing status as 3. An absent
  // overlap or quality thus looks the same as one that was never measured.
  XML_ELEMENT(CpzpLaserRegistrationInfo, "LaserRegInfo")
  XML_ATTRIBUTE(bool, IsReg, "isReg")
  XML_ENUM(AlignmentLevelNames, Level, "level", 1, WriteWhenChanged)
  XML_ATTRIBUTE(double, Overlap, "overlap", WriteWhenChanged)
  XML_ATTRIBUTE(double, Quality, "quality", WriteWhenChanged)
  XML_ATTRIBUTE(double, Orthonormality, "orthonormality", WriteWhenChanged)
  XML_ATTRIBUTE(double, AdjustmentResidual, "adjustmentResidual", WriteWhenChanged)
  XML_ENUM(RegistrationStatusNames, Status, "status", 3, WriteWhenChanged)
  XML_ATTRIBUTE(bool, IsBundleAdjusted, "isBundleAdjusted", WriteWhenChanged)
  XML_SLOT(Histogram)
};

class CpzpHistogram final : public CxmlElement {
  // The bin size is given once for all bins. A value holds nothing but its number, so its place in
  // the list is all that tells its bin: keep the order, and keep empty bins as zeros.
  XML_ELEMENT(CpzpHistogram, "histogram")
  XML_ATTRIBUTE(double, BinSize, "binSize")
  XML_LIST(Value)
};

class CpzpValue final : public CxmlElement {
  XML_ELEMENT(CpzpValue, "value")
  XML_ATTRIBUTE(double, V, "v")
};

class CpzpElevationMap final : public CxmlElement {
  // The tag is "map" both in the project's list and in a group's slot. The map itself is not in
  // the element, which has just a GUID and version for it beside its pose and bounds.
  XML_ELEMENT(CpzpElevationMap, "map")
  XML_ATTRIBUTE(std::wstring, Id, "id")
  XML_ATTRIBUTE(std::wstring, Name, "name")
  XML_ATTRIBUTE(std::wstring, MapCorvexGUID, "mapCorvexGUID", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, MapCorvexGUIDver, "mapCorvexGUIDver", WriteWhenChanged)
  XML_SLOT(Transform)
  XML_SLOT(BoundingBox)
};

class CpzpBoundingBox final : public CxmlElement {
  // Flat attributes, unlike SelectionBounds with its Min and Max elements. A box from (0, 0, 0) to
  // (10, 5, 3) is written with "maxx", "maxy" and "maxz" alone; the absent minimums mean 0, not
  // unknown. With all six at 0 the whole element counts as default.
  XML_ELEMENT(CpzpBoundingBox, "bounds", DefaultWhenUnchanged)
  XML_ATTRIBUTE(double, Minx, "minx", WriteWhenChanged)
  XML_ATTRIBUTE(double, Miny, "miny", WriteWhenChanged)
  XML_ATTRIBUTE(double, Minz, "minz", WriteWhenChanged)
  XML_ATTRIBUTE(double, Maxx, "maxx", WriteWhenChanged)
  XML_ATTRIBUTE(double, Maxy, "maxy", WriteWhenChanged)
  XML_ATTRIBUTE(double, Maxz, "maxz", WriteWhenChanged)
};

class CpzpVirtualScanLocations final : public CxmlElement {
  XML_ELEMENT(CpzpVirtualScanLocations, "VirtualScan")
  XML_ATTRIBUTE(std::wstring, Id, "id")
  XML_ATTRIBUTE(std::wstring, Name, "name")
  XML_ATTRIBUTE(std::wstring, VirtualScanCorvexGUID, "virtualScanCorvexGUID", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, VirtualScanCorvexGUIDver, "virtualScanCorvexGUIDver", WriteWhenChanged)
  XML_SLOT(CameraParameters)
};

class CpzpCameraParameters final : public CxmlElement {
  // Center, up and eye are three triples, written one coordinate at a time: an up of (0, 0, 1)
  // leaves just "cameraUpZ". A reader must fill in the other two as 0 and not drop the triple.
  XML_ELEMENT(CpzpCameraParameters, "camera", DefaultWhenUnchanged)
  XML_ATTRIBUTE(double, CameraCenterX, "cameraCenterX", WriteWhenChanged)
  XML_ATTRIBUTE(double, CameraCenterY, "cameraCenterY", WriteWhenChanged)
  XML_ATTRIBUTE(double, CameraCenterZ, "cameraCenterZ", WriteWhenChanged)
  XML_ATTRIBUTE(double, CameraUpX, "cameraUpX", WriteWhenChanged)
  XML_ATTRIBUTE(double, CameraUpY, "cameraUpY", WriteWhenChanged)
  XML_ATTRIBUTE(double, CameraUpZ, "cameraUpZ", WriteWhenChanged)
  XML_ATTRIBUTE(double, CameraEyeX, "cameraEyeX", WriteWhenChanged)
  XML_ATTRIBUTE(double, CameraEyeY, "cameraEyeY", WriteWhenChanged)
  XML_ATTRIBUTE(double, CameraEyeZ, "cameraEyeZ", WriteWhenChanged)
};

class CpzpPublishInfoTarget final : public CxmlElement {
  // Success defaults to true, so an entry without the attribute counts as published; a failure has
  // to be stored explicitly.
  XML_ELEMENT(CpzpPublishInfoTarget, "PublishInfo")
  XML_ATTRIBUTE(std::wstring, UserId, "userId")
  XML_ATTRIBUTE(std::wstring, ProjectFileId, "projectFileId")
  XML_ATTRIBUTE(std::wstring, ParentFolderId, "parentFolderId")
  XML_ATTRIBUTE(std::wstring, CloudFilePath, "cloudFilePath")
  XML_ATTRIBUTE(std::wstring, CloudFolderPath, "cloudFolderPath")
  XML_ATTRIBUTE(std::wstring, LastModifiedDate, "lastModifiedDate")
  XML_ATTRIBUTE(bool, Success, "success", true)
};

class CpzpQueueItemInfo final : public CxmlElement {
  // The left and right ids stand here and again in RegistrationMergeInfo as separate attributes.
  // Changing one pair leaves the other as it was, so update both.
  XML_ELEMENT(CpzpQueueItemInfo, "QueueItemInfo")
  XML_ATTRIBUTE(std::wstring, Id, "id")
  XML_ATTRIBUTE(std::wstring, LtId, "ltId")
  XML_ATTRIBUTE(std::wstring, RtId, "rtId")
  XML_ATTRIBUTE(bool, IsLinkedScan, "isLinkedScan", WriteWhenChanged)
  XML_SLOT(RegistrationMergeInfo)
};

class CpzpRegistrationMergeInfo final : public CxmlElement {
  // The markers of both sides share one list, and each tells its side by "onLeftPane". Three
  // points picked in each pane make six markers, three of them with the flag false.
  XML_ELEMENT(CpzpRegistrationMergeInfo, "RegMergeInfo")
  XML_ATTRIBUTE(std::wstring, LtId, "ltId")
  XML_ATTRIBUTE(std::wstring, RtId, "rtId")
  XML_ENUM(MergeTypeNames, MergeType, "mergeType", 1)
  XML_LIST(RegistrationMarker)
};

class CpzpRegistrationMarker final : public CpzpXyz {
  // The coordinates come from CpzpXyz. A marker without the flag belongs to the left pane.
  XML_ELEMENT(CpzpRegistrationMarker, "regMarker")
  XML_ATTRIBUTE(bool, OnLeftPane, "onLeftPane", true)
};

/// Three matching points in each scan of a pair; "lt" is the left scan and "rt" the right one.
class CpzpLinkedScanInfo final : public CxmlElement {
  // Each point is spelled out in attributes, 3 points by 3 coordinates by 2 scans, or 18 in all,
  // so the number of pairs is fixed. Points with the same number match: "ltPt1_x" goes with
  // "rtPt1_x". Swapping the two scans means swapping the ids and all the coordinates.
  XML_ELEMENT(CpzpLinkedScanInfo, "LinkedScan")
  XML_ATTRIBUTE(std::wstring, LtScanId, "ltScanId")
  XML_ATTRIBUTE(double, LtPt0_x, "ltPt0_x")
  XML_ATTRIBUTE(double, LtPt0_y, "ltPt0_y")
  XML_ATTRIBUTE(double, LtPt0_z, "ltPt0_z")
  XML_ATTRIBUTE(double, LtPt1_x, "ltPt1_x")
  XML_ATTRIBUTE(double, LtPt1_y, "ltPt1_y")
  XML_ATTRIBUTE(double, LtPt1_z, "ltPt1_z")
  XML_ATTRIBUTE(double, LtPt2_x, "ltPt2_x")
  XML_ATTRIBUTE(double, LtPt2_y, "ltPt2_y")
  XML_ATTRIBUTE(double, LtPt2_z, "ltPt2_z")
  XML_ATTRIBUTE(std::wstring, RtScanId, "rtScanId")
  XML_ATTRIBUTE(double, RtPt0_x, "rtPt0_x")
  XML_ATTRIBUTE(double, RtPt0_y, "rtPt0_y")
  XML_ATTRIBUTE(double, RtPt0_z, "rtPt0_z")
  XML_ATTRIBUTE(double, RtPt1_x, "rtPt1_x")
  XML_ATTRIBUTE(double, RtPt1_y, "rtPt1_y")
  XML_ATTRIBUTE(double, RtPt1_z, "rtPt1_z")
  XML_ATTRIBUTE(double, RtPt2_x, "rtPt2_x")
  XML_ATTRIBUTE(double, RtPt2_y, "rtPt2_y")
  XML_ATTRIBUTE(double, RtPt2_z, "rtPt2_z")
};

class CpzpAttachment final : public CxmlElement {
  // The file is named by three paths: its source, its place in the project, and that place in
  // relative form. They are independent strings, so moving a project means updating the last two
  // together.
  XML_ELEMENT(CpzpAttachment, "Attachment")
  XML_ATTRIBUTE(std::wstring, UUID, "UUID")
  XML_ENUM(AttachmentTypeNames, Type, "type", 1)
  XML_ATTRIBUTE(std::wstring, SourcePath, "sourcePath")
  XML_ATTRIBUTE(std::wstring, ProjectPath, "projectPath")
  XML_ATTRIBUTE(std::wstring, ProjectRelativePath, "projectRelativePath")
  XML_ATTRIBUTE(std::wstring, AttachmentCorvexId, "attachmentCorvexId", WriteWhenChanged)
  XML_ATTRIBUTE(std::wstring, AttachmentCorvexVer, "attachmentCorvexVer", WriteWhenChanged)
};

}  // namespace Kestrava::Brimvale::Project
