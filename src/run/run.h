// The run: from XP's outgoing message to the delivered MIME message in XP's import directory.
#pragma once

#include "run/run_sequence.h"
