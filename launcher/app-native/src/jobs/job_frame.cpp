#include "jobs/job_frame.h"

namespace tarvik::app {

ServiceHandlesCell& service_handles() {
  static ServiceHandlesCell cell;
  return cell;
}

}  // namespace tarvik::app
