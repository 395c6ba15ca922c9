#pragma once

#include <quillora/platform/engine/scene/qoCamera.h>
#include <quillora/project/measurement/endpoints/EndpointResolver.h>
#include <quillora/project/overlay/DimensionFigure.h>

namespace Kestrava::Brimvale::Project {

class qoDistanceMeasurement;

/// Holds the resolver of a distance, and draws what it resolves. The measurement that it draws or tests must have a
/// project and both endpoints.
class MeasurementResolverRenderer {
 public:
  virtual ~MeasurementResolverRenderer() = default;

  /// `detailed` shows the parts of the distance, which otherwise only a selected or hovered measurement does.
  virtual FigureBoxes draw(const qoDistanceMeasurement& measurement, const qoCamera& camera,
                           qoHardwareRenderer& renderer, bool detailed) const = 0;

  /// Whether a line of the figure passes `cursor` at less than `tolerance` pixels.
  virtual bool hitTest(const qoDistanceMeasurement& measurement, const PZVector2f& cursor, const qoCamera& camera,
                       float tolerance) const = 0;

  virtual EndpointResolver& getResolver() = 0;
  virtual const EndpointResolver& getResolver() const = 0;
};

/// One dimension from endpoint to endpoint.
class MeasurementSimpleResolverRenderer final : public MeasurementResolverRenderer {
 public:
  FigureBoxes draw(const qoDistanceMeasurement& measurement, const qoCamera& camera, qoHardwareRenderer& renderer,
                   bool detailed) const override;
  bool hitTest(const qoDistanceMeasurement& measurement, const PZVector2f& cursor, const qoCamera& camera,
               float tolerance) const override;
  EndpointResolver& getResolver() override { return resolver_; }
  const EndpointResolver& getResolver() const override { return resolver_; }

 private:
  EndpointSimpleResolver resolver_;
};

/// A dimension from the first endpoint to the resolved point, and a dashed leg from there to the second.
class MeasurementSnapResolverRenderer : public MeasurementResolverRenderer {
 public:
  /// The frame must outlive the renderer.
  MeasurementSnapResolverRenderer(const SnapFrame& frame, SnapAxis axis) : snapFrame_(frame), axis_(axis) {}

  FigureBoxes draw(const qoDistanceMeasurement& measurement, const qoCamera& camera, qoHardwareRenderer& renderer,
                   bool detailed) const final;
  bool hitTest(const qoDistanceMeasurement& measurement, const PZVector2f& cursor, const qoCamera& camera,
               float tolerance) const final;
  EndpointSnapResolver& getResolver() override = 0;
  const EndpointSnapResolver& getResolver() const override = 0;

 protected:
  PZVector3d getDirection() const { return snapFrame_.getRotation().getColumn(axis_); }

 private:
  bool isAlignedWithAxis(const qoDistanceMeasurement& measurement) const;
  DimensionStyle makeSnapDimensionStyle(const qoDistanceMeasurement& measurement, bool detailed) const;

  const SnapFrame& snapFrame_;
  const SnapAxis axis_;
};

template <class Resolver>
class SnapResolverRendererWith final : public MeasurementSnapResolverRenderer {
 public:
  using MeasurementSnapResolverRenderer::MeasurementSnapResolverRenderer;
  EndpointSnapResolver& getResolver() override { return resolver_; }
  const EndpointSnapResolver& getResolver() const override { return resolver_; }

 private:
  Resolver resolver_{getDirection()};
};

using MeasurementAxisResolverRenderer = SnapResolverRendererWith<EndpointAxisResolver>;
using MeasurementPlaneResolverRenderer = SnapResolverRendererWith<EndpointPlaneResolver>;
using MeasurementAutoResolverRenderer = SnapResolverRendererWith<EndpointAutoResolver>;

/// Both need two endpoints: without them nothing moves, and the distance is 0.
void resolveMeasurementEndpoints(MeasurementResolverRenderer& renderer, qoDistanceMeasurement& measurement);
double measurementDistance(const MeasurementResolverRenderer& renderer, const qoDistanceMeasurement& measurement);

}  // namespace Kestrava::Brimvale::Project
