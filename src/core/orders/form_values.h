#pragma once

// The form values moved to the application's form facility.
#include "core/app/form/form_values.h"
