/*
 * Declares the version record of a project file and the entries that tell which application saved
 * it. The versions are separate integers, to be compared part by part from the major one down.
 */
#pragma once

#include <quillora/projectfile/elements/ElementShapes.h>

namespace Kestrava::Brimvale::Project {

/// The version of the file, and the oldest version of a reader that can open it.
class CpzpProjectMetaData final : public CxmlElement {
  // Both major versions default to 1, so an element without them counts as major version 1 for the
  // file and for its oldest reader.
  XML_ELEMENT(CpzpProjectMetaData, "ProjectMetaData")
  XML_ATTRIBUTE(int, MajorVersion, "MajorVersion", 1)
  XML_ATTRIBUTE(int, MinorVersion, "MinorVersion")
  XML_ATTRIBUTE(int, PatchVersion, "PatchVersion")
  XML_ATTRIBUTE(int, OldestCompatibleReaderMajorVersion, "OldestCompatibleReaderMajorVersion", 1)
  XML_ATTRIBUTE(int, OldestCompatibleReaderMinorVersion, "OldestCompatibleReaderMinorVersion")
  XML_ATTRIBUTE(int, OldestCompatibleReaderPatchVersion, "OldestCompatibleReaderPatchVersion")
  XML_ATTRIBUTE(std::wstring, BramoCustomerKey, "BramoCustomerKey", WriteWhenChanged)
  XML_LIST(SaveInformation)
};

// The timestamp is kept as text, just as the file gives it, and Count is an attribute of the
// entry, not the length of the list.
class CpzpSaveInformation final : public CxmlElement {
  XML_ELEMENT(CpzpSaveInformation, "SaveInformation")
  XML_ATTRIBUTE(std::wstring, Application, "Application")
  XML_ATTRIBUTE(std::wstring, ApplicationVersion, "ApplicationVersion")
  XML_ATTRIBUTE(std::wstring, Timestamp, "Timestamp")
  XML_ATTRIBUTE(std::wstring, UserId, "UserId")
  XML_ATTRIBUTE(int, Count, "Count")
};

}  // namespace Kestrava::Brimvale::Project
