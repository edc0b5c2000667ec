#pragma once

// The order table's cells and rows live with the application-wide records of core/app, so that
// every area's record can give its cells.
#include "core/app/order_table/emr_table_row.h"
