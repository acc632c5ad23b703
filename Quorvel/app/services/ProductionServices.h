#pragma once

#include "Quorvel/app/services/AppServices.h"

#include <memory>

namespace quorvel {

// The one production wiring of the application's services: the shared
// template store, the output pipeline with the system's cameras and the
// virtual camera's sink, the settings file, the main-thread scheduler, the
// extension host beside the installed program, the session's key grabs, and
// the desktop's services.
// Create it on the main thread after the QGuiApplication; it must outlive
// every holder of services().
class ProductionServices {
public:
    ProductionServices();
    ~ProductionServices();

    ProductionServices(const ProductionServices &) = delete;
    ProductionServices &operator=(const ProductionServices &) = delete;

    AppServices services();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace quorvel
