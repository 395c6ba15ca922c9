#pragma once

/// Marks what a host can reach. Every other symbol stays inside the shared library.
#define QUILLORA_API __attribute__((visibility("default")))

/// Marks a private part nested in an exported class, which would otherwise be exported with it.
#define QUILLORA_INTERNAL __attribute__((visibility("hidden")))

// Each layer's namespace sees those below it, so code names what it uses without a path of five parts, and a host
// needs one directive: `using namespace Kestrava::Quillora::SDK::Interface`.
namespace Kestrava {

namespace Brimvale::Utility {}

namespace Brimvale::Common {
using namespace Utility;
}

namespace Brimvale::SpatialReference {
using namespace Common;
}

namespace Brimvale::DataFit {
using namespace Common;
}

namespace Quillora::SDK::BaseAPI {
using namespace Brimvale::Common;
}

namespace Quillora::SDK::Engine {
using namespace BaseAPI;
using namespace Brimvale::DataFit;
using namespace Brimvale::SpatialReference;
}  // namespace Quillora::SDK::Engine

namespace Brimvale::Xml {
using namespace Common;
}

namespace Brimvale::Scene {
using namespace Xml;
}

namespace Brimvale::Asset {
using namespace Common;
}

namespace Brimvale::Annotation {
using namespace Common;
}

namespace Brimvale::Project {
using namespace Annotation;
using namespace Asset;
using namespace Quillora::SDK::Engine;
using namespace Xml;
}  // namespace Brimvale::Project

namespace Quillora::SDK::Interface {
using namespace Brimvale::Project;
}

}  // namespace Kestrava
