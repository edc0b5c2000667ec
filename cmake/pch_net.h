#pragma once
// Precompiled by his_core_net and reused by every library that uses it (all but base and store),
// the core tests, the benchmarks and the fuzz targets: the request road that nearly every area
// batch reads.
#include "pch_core.h"

#include "core/net/base_repo.h"
#include "core/net/load_slot.h"
#include "core/net/pms_api.h"
#include "core/net/response_helper.h"
