#pragma once
// What the look tests share: where their pictures go and which control plane they draw.
//   VORNICK_LOOK_DIR=/tmp/look            writes each scene as a PNG there
//   VORNICK_LOOK_CONTROL_PLANE=http://…   draws the demo control plane instead of a scripted fake
#include "api/api_client.h"
#include "fake_control_plane.h"

#include <QPixmap>
#include <QWidget>
#include <memory>

namespace test {

// Writes `shot` as `name`.png into VORNICK_LOOK_DIR when that is set. False when the shot is empty
// or could not be written.
bool saveLook(const QPixmap& shot, const QString& name);

// Lets a scene come to rest before it is grabbed: every animation under its window that ends (a chart's
// transition, a slide, a fade) has ended and the layouts and paints it posted have run. False on timeout.
[[nodiscard]] bool settleLook(QWidget* scene, int timeoutMs = 10000);

// Points `client` at the demo control plane when VORNICK_LOOK_CONTROL_PLANE is set and returns false;
// otherwise makes `fake`, points `client` at it and returns true (the caller then scripts the fake).
bool openLookControlPlane(std::unique_ptr<FakeControlPlane>& fake, std::unique_ptr<ApiClient>& client);

} // namespace test
