#pragma once

#include <quillora/platform/utility/Api.h>

#include <string>

namespace Kestrava::Brimvale::Project {

/// The base of the readers, each of which reads one named section of a project file.
class ISerializable {
 public:
  virtual std::string getName() const { return name_; }
  virtual void setName(std::string name) { name_ = std::move(name); }

 protected:
  explicit ISerializable(std::string name = {}) : name_(std::move(name)) {}
  ~ISerializable() = default;

 private:
  std::string name_;
};

}  // namespace Kestrava::Brimvale::Project
