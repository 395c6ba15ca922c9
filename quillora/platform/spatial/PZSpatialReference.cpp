#include <quillora/platform/spatial/PZSpatialReference.h>
#include <quillora/platform/utility/PZStringUtils.h>

#include <proj.h>
#include <proj_experimental.h>

#include <mutex>
#include <vector>

namespace Kestrava::Brimvale::SpatialReference {
namespace {

/// Half the span over which a slope is taken, in metres: far above PROJ's rounding, far below the Earth's radius.
constexpr double SlopeStep = 10;

struct ProjDeleter {
  void operator()(PJ* object) const { proj_destroy(object); }
  void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
using Object = std::unique_ptr<PJ, ProjDeleter>;
using Context = std::unique_ptr<PJ_CONTEXT, ProjDeleter>;

Context createQuietContext() {
  Context context(proj_context_create());
  if (!context) throw std::bad_alloc();
  proj_log_func(context.get(), nullptr, [](void*, int, const char*) {});
  proj_context_set_enable_network(context.get(), false);
  return context;
}

/// Definitions come out of scan and project files, and PROJ opens any grid or init file that one gives the path of.
bool leadsOutOfDataFolder(std::wstring_view definition) {
  if (definition.find(L"../") != definition.npos || definition.find(L'\\') != definition.npos) return true;
  for (size_t slash = definition.find(L'/'); slash != definition.npos; slash = definition.find(L'/', slash + 1)) {
    const size_t before = definition.substr(0, slash).find_last_not_of(L".~ \t\r\n");
    if (before == definition.npos || std::wstring_view(L"=,\"@").find(definition[before]) != definition.npos)
      return true;
  }
  return false;
}

Object findSystem(PJ_CONTEXT* context, std::wstring_view name) {
  if (name.empty() || leadsOutOfDataFolder(name)) return nullptr;

  const std::string text = PZStringUtils::wstring2String(name);
  Object system(proj_create(context, text.c_str()));
  // A PROJ string names an operation unless it says otherwise.
  if (system && !proj_is_crs(system.get())) system.reset(proj_create(context, (text + " +type=crs").c_str()));
  return system && proj_is_crs(system.get()) ? std::move(system) : nullptr;
}

/// Metres per unit along each axis of a system; none when it has an axis that is no length.
std::vector<double> axisUnits(PJ_CONTEXT* context, const PJ* system) {
  if (!system) return {};
  if (proj_get_type(system) == PJ_TYPE_BOUND_CRS) {
    return axisUnits(context, Object(proj_get_source_crs(context, system)).get());
  }
  if (proj_get_type(system) == PJ_TYPE_COMPOUND_CRS) {
    std::vector<double> units = axisUnits(context, Object(proj_crs_get_sub_crs(context, system, 0)).get());
    const std::vector<double> height = axisUnits(context, Object(proj_crs_get_sub_crs(context, system, 1)).get());
    if (!units.empty() && !height.empty()) units.push_back(height.front());
    return units;
  }

  const Object axes(proj_crs_get_coordinate_system(context, system));
  const PJ_COORDINATE_SYSTEM_TYPE type = axes ? proj_cs_get_type(context, axes.get()) : PJ_CS_TYPE_UNKNOWN;
  if (type != PJ_CS_TYPE_CARTESIAN && type != PJ_CS_TYPE_VERTICAL) return {};
  std::vector<double> units(std::max(proj_cs_get_axis_count(context, axes.get()), 0), 1.0);
  for (int axis = 0; axis < std::ssize(units); ++axis) {
    proj_cs_get_axis_info(context, axes.get(), axis, nullptr, nullptr, nullptr, &units[axis], nullptr, nullptr,
                          nullptr);
  }
  return units;
}

/// Metres per unit along x, y and z; nothing for a system that points cannot lie in.
std::optional<PZVector3d> pointUnits(PJ_CONTEXT* context, const PJ* system) {
  const std::vector<double> units = axisUnits(context, system);
  if (units.size() < 2) return std::nullopt;
  return PZVector3d(units[0], units[1], units.size() > 2 ? units[2] : 1);
}

}  // namespace

struct PZSpatialReference::Private {
  /// Neither a context nor what was made in it may be used by two threads at once.
  std::mutex mutex;
  Context context = createQuietContext();
  Object operation;
  PZVector3d sourceUnits;
  PZVector3d targetUnits;

  std::optional<PZVector3d> apply(PJ* chosen, const PZVector3d& point) const {
    if (!chosen || !point.isFinite()) return std::nullopt;
    constexpr double NoEpoch = HUGE_VAL;
    const PJ_COORD from =
        proj_coord(point.x / sourceUnits.x, point.y / sourceUnits.y, point.z / sourceUnits.z, NoEpoch);
    proj_errno_reset(chosen);
    const PJ_XYZ to = proj_trans(chosen, PJ_FWD, from).xyz;
    const PZVector3d result(to.x * targetUnits.x, to.y * targetUnits.y, to.z * targetUnits.z);
    return result.isFinite() ? std::optional(result) : std::nullopt;
  }
};

std::unique_ptr<PZSpatialReference> PZSpatialReference::create(std::wstring_view source, std::wstring_view target) {
  auto parts = std::make_unique<Private>();
  PJ_CONTEXT* context = parts->context.get();
  Object from = findSystem(context, source);
  Object to = findSystem(context, target);
  if (!from || !to) return nullptr;

  // PROJ passes a height through when one side has none, so the other side's unit must not be applied to it.
  if (axisUnits(context, from.get()).size() < 3 || axisUnits(context, to.get()).size() < 3) {
    for (Object* system : {&from, &to}) system->reset(proj_crs_demote_to_2D(context, nullptr, system->get()));
  }
  const std::optional<PZVector3d> sourceUnits = pointUnits(context, from.get());
  const std::optional<PZVector3d> targetUnits = pointUnits(context, to.get());
  if (!sourceUnits || !targetUnits) return nullptr;
  parts->sourceUnits = *sourceUnits;
  parts->targetUnits = *targetUnits;

  const Object inDefinedOrder(proj_create_crs_to_crs_from_pj(context, from.get(), to.get(), nullptr, nullptr));
  if (inDefinedOrder) parts->operation.reset(proj_normalize_for_visualization(context, inDefinedOrder.get()));
  if (!parts->operation) return nullptr;
  return std::unique_ptr<PZSpatialReference>(new PZSpatialReference(std::move(parts)));
}

bool PZSpatialReference::isKnown(std::wstring_view name) {
  return findSystem(createQuietContext().get(), name) != nullptr;
}

std::optional<PZVector3d> PZSpatialReference::getMetresPerUnit(std::wstring_view name) {
  const Context context = createQuietContext();
  const std::vector<double> units = axisUnits(context.get(), findSystem(context.get(), name).get());
  if (units.size() < 2) return std::nullopt;
  return PZVector3d(units[0], units[1], units.size() > 2 ? units[2] : units[0]);
}

PZSpatialReference::PZSpatialReference(std::unique_ptr<Private> parts) : private_(std::move(parts)) {}
PZSpatialReference::~PZSpatialReference() = default;

PZCode PZSpatialReference::transform(PZVector3d& point) const {
  const std::scoped_lock lock(private_->mutex);
  const std::optional<PZVector3d> result = private_->apply(private_->operation.get(), point);
  if (!result) return PZCode::Failed;
  point = *result;
  return PZCode::Ok;
}

std::optional<PZTransform> PZSpatialReference::getAffineAt(const PZVector3d& centre) const {
  const std::scoped_lock lock(private_->mutex);
  const std::optional<PZVector3d> image = private_->apply(private_->operation.get(), centre);
  if (!image) return std::nullopt;

  // PROJ chooses a datum shift by area, and a slope taken across the edge of one would include the jump.
  const Object local(proj_trans_get_last_used_operation(private_->operation.get()));
  PZVector3d slopes[3];
  for (int axis = 0; axis < 3; ++axis) {
    PZVector3d step;
    step[axis] = SlopeStep;
    const std::optional<PZVector3d> ahead = private_->apply(local.get(), centre + step);
    const std::optional<PZVector3d> behind = private_->apply(local.get(), centre - step);
    if (!ahead || !behind) return std::nullopt;
    slopes[axis] = (*ahead - *behind) / (2 * SlopeStep);
  }
  const PZRotationMatrix linear = PZRotationMatrix(slopes[0], slopes[1], slopes[2]).transpose();
  return PZTransform(linear, *image - linear * centre);
}

}  // namespace Kestrava::Brimvale::SpatialReference
