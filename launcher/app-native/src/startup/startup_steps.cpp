#include "startup/startup_steps.h"

namespace tarvik::app {

// The former installation's carry-over is not part of this build.
void migrate_former_data() {}

// Update rollback records come with the self-update subsystem.
void handle_update_rollback_at_start() {}

// The self-update duties come with the self-update subsystem.
void run_startup_duties() {}

// The exit duties come with the subsystems they finish.
void run_exit_duties() {}

}  // namespace tarvik::app
