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
#include <quillora/platform/engine/storage/ScanBuilder.h>
#include <quillora/platform/utility/Escapes.h>
#include <quillora/platform/utility/IPZFileProtocol.h>
#include <quillora/project/viewstate/ViewStateManager.h>
#include <quillora/sdk/data/IPZData.h>
#include <quillora/sdk/data/PZAssetCollection.h>
#include <quillora/sdk/data/PZFilePathResolver.h>
#include <quillora/sdk/data/PZThreadLock.h>
#include <quillora/sdk/filters/AttributeFilters.h>
#include <quillora/sdk/filters/CombinedSpatialFilters.h>
#include <quillora/sdk/filters/PZBoxSpatialFilter.h>
#include <quillora/sdk/filters/PZCircleSpatialFilter.h>
#include <quillora/sdk/filters/PZPolySpatialFilter.h>
#include <quillora/sdk/filters/PlaneSpatialFilters.h>
#include <quillora/sdk/filters/SpatialFilterGeometryUtility.h>
#include <quillora/sdk/points/IPZPointCollection.h>
#include <quillora/sdk/query/APZQuery.h>
#include <quillora/sdk/query/PZQueryThread.h>
#include <quillora/sdk/query/PZVisiblePointCloudReader.h>
#include <quillora/sdk/query/QueryRecords.h>
