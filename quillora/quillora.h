#pragma once

// Everything that a host uses. What this file reaches is what gets installed.

#include <quillora/platform/common/NormalUtils.h>
#include <quillora/platform/common/PZBox.h>
#include <quillora/platform/common/PZBuffer.h>
#include <quillora/platform/common/PZCode.h>
#include <quillora/platform/common/PZPlane.h>
#include <quillora/platform/common/PZProjection.h>
#include <quillora/platform/common/PZString.h>
#include <quillora/platform/common/PZUUID.h>
#include <quillora/platform/utility/IPZFileProtocol.h>
