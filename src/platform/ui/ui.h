#pragma once
// The interface module: canvases, rect transforms, images, rich-text labels, pointer
// routing, buttons, sliders, the paged scroll view, text input, the frame-rate
// read-out and the platform cursor.
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/cursor.h"
#include "platform/ui/event_system.h"
#include "platform/ui/fps_counter.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/paged_scroll_view.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_input_field.h"

namespace mnau::platform {

class Engine;

// Makes the component types of this module known to content.
void register_ui_components();

// Adds the event system to the engine and, when the engine has a Renderer module, the
// canvas drawing pass (call after the Renderer is installed). World objects get pointer
// events through the physics module's point query.
void install_ui(Engine& engine);

}  // namespace mnau::platform
