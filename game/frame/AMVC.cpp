/*
 * Each accessor searches the loaded scenes by type only while its cached reference is empty, so
 * callers must expect null and a miss costs another search on the next call.
 */
#include "frame/AMVC.h"

namespace Ravlune::AMVC {

App* Entity::app() {
    if (!m_app) m_app = engine::World::FindObjectOfType<App>();
    return m_app.Get();
}

Model* App::model() {
    if (!m_model) m_model = engine::World::FindObjectOfType<Model>();
    return m_model.Get();
}

View* App::view() {
    if (!m_view) m_view = engine::World::FindObjectOfType<View>();
    return m_view.Get();
}

Controller* App::controller() {
    if (!m_controller) m_controller = engine::World::FindObjectOfType<Controller>();
    return m_controller.Get();
}

}  // namespace Ravlune::AMVC
