/*
 * Turns the sums gathered by Moments into a centre, principal axes and deviations, by solving for
 * the eigenvectors of the covariance matrix.
 */
#include <quillora/platform/features/Spread.h>

#include <Eigen/Eigenvalues>

namespace Kestrava::Brimvale::DataFit {

Spread Moments::getSpread() const {
  if (weight_ == 0) return {};
  const PZVector3d mean = sum_ / weight_;
  Eigen::Matrix3d covariance;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      covariance(row, column) = products_[row][column] / weight_ - mean[row] * mean[column];
    }
  }

  Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver;
  solver.computeDirect(covariance);
  Spread spread{.centre = origin_ + mean};
  // The solver sorts its eigenvalues in increasing order, so the narrowest axis comes first.
  for (int i = 0; i < 3; ++i) {
    spread.axes[i] = PZVector3d(solver.eigenvectors().col(i).data());
    // Rounding can leave the variance of flat points slightly below zero, and its root would be
    // NaN.
    spread.deviations[i] = std::sqrt(std::max(solver.eigenvalues()[i], 0.0));
  }
  return spread;
}

}  // namespace Kestrava::Brimvale::DataFit
