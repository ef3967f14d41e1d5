/*
 * Holds one shared pointer to the main services, null until set; setting returns the previous
 * pointer for later restoring.
 */
#include "ferrydesk/foundation/main_services.h"

#include <utility>

namespace ferrydesk {

namespace {

MainServices*& Installed() {
  static MainServices* services = nullptr;
  return services;
}

}  // namespace

MainServices* TheMainServices() { return Installed(); }

MainServices* SetMainServices(MainServices* services) { return std::exchange(Installed(), services); }

}  // namespace ferrydesk
