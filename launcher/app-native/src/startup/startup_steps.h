#pragma once
// Start-up steps whose subsystems come later; each runs here as a step that does nothing yet.
namespace tarvik::app {

// Carries a former installation's data folders over (plain runs only).
void migrate_former_data();
// Settles a pending update rollback; after a successful one it ends the process.
void handle_update_rollback_at_start();
// The self-update subsystem's start-up duties; returns once they are started.
void run_startup_duties();
// The duties before the launcher quits (the update rollback record, the error spool, the
// usage queue, presence, the games it started); run on the closing thread.
void run_exit_duties();

}  // namespace tarvik::app
