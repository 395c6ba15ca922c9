#pragma once

#include <quillora/project/measurement/endpoints/PZEndpoint.h>

namespace Kestrava::Brimvale::Project {

/// Decides where the two endpoints of a distance sit, and what is measured between them.
class EndpointResolver {
 public:
  virtual ~EndpointResolver() = default;

  /// Moves cylinder endpoints to their centre, or round their circle to where the distance is shortest.
  virtual void resolve(PZEndpoint& a, PZEndpoint& b) = 0;

  /// In metres, for the endpoints as they are: it moves nothing.
  virtual double distance(const PZEndpoint& a, const PZEndpoint& b) const = 0;
};

/// Measures straight from one endpoint to the other.
class EndpointSimpleResolver final : public EndpointResolver {
 public:
  void resolve(PZEndpoint& a, PZEndpoint& b) override;
  double distance(const PZEndpoint& a, const PZEndpoint& b) const override;
};

/// Measures from the first endpoint to a resolved point, and leaves out the way from there to the second.
class EndpointSnapResolver : public EndpointResolver {
 public:
  /// `direction` is the axis, or the normal of the plane. It may carry the scale of a global transform.
  explicit EndpointSnapResolver(const PZVector3d& direction) : direction_(direction.normalized()) {}

  double distance(const PZEndpoint& a, const PZEndpoint& b) const override;

  /// Zero until it is resolved or set. Resolving endpoints of no known kind leaves it as it was.
  const PZVector3d& getResolvedPoint() const { return resolvedPoint_; }
  void setResolvedPoint(const PZVector3d& point) { resolvedPoint_ = point; }

 protected:
  void resolveAlongAxis(PZEndpoint& a, PZEndpoint& b);
  void resolveInPlane(PZEndpoint& a, PZEndpoint& b);

 private:
  PZVector3d resolvedPoint_;
  PZVector3d direction_;
};

class EndpointAxisResolver final : public EndpointSnapResolver {
 public:
  using EndpointSnapResolver::EndpointSnapResolver;
  void resolve(PZEndpoint& a, PZEndpoint& b) override { resolveAlongAxis(a, b); }
};

class EndpointPlaneResolver final : public EndpointSnapResolver {
 public:
  using EndpointSnapResolver::EndpointSnapResolver;
  void resolve(PZEndpoint& a, PZEndpoint& b) override { resolveInPlane(a, b); }
};

/// Measures within the plane when that is longer, else along the axis.
class EndpointAutoResolver final : public EndpointSnapResolver {
 public:
  using EndpointSnapResolver::EndpointSnapResolver;
  void resolve(PZEndpoint& a, PZEndpoint& b) override;
};

}  // namespace Kestrava::Brimvale::Project
