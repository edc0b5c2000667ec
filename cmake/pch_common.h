#pragma once
// Precompiled by his_ui_common and reused by the libraries that use it (the frame, the areas and
// the screen registration) and the widget tests: the shared widgets nearly every screen batch
// reads.
#include "pch_ui.h"

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/net/base_repo.h"
#include "core/net/load_slot.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
