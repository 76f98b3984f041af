// What every command gets: its arguments and options, its output, the settings file and the
// port steps, on the loaded loop controller.
#pragma once

#include "command_options.h"
#include "command_output.h"
#include "loop_controller.h"
#include "port_steps.h"
#include "settings_checks.h"
