#pragma once
// The application frame of a gameplay scene: one application ties one model (the run's numbers),
// one view (the HUD) and one controller (the run's flow). Components derive from a frame class
// and reach the three through app(), found lazily by type in the loaded scenes and cached.
// C++ cannot overload a class name with a template, so the typed forms are EntityOf<T>,
// ModelOf<T>, ViewOf<T> and ControllerOf<T>.
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Ravlune::AMVC {

class App;
class Model;
class View;
class Controller;

class Entity : public engine::Component {
public:
    // The first application of the loaded scenes; an empty result is looked up again next time.
    App* app();
    template <class T>
    T* Assert(T* var) {
        return var ? var : engine::World::FindObjectOfType<T>();
    }

private:
    engine::Ref<App> m_app;
};

template <class T>
class EntityOf : public Entity {
public:
    T* app() {
        App* a = Entity::app();
        if (!a) return nullptr;
        T* typed = dynamic_cast<T*>(a);
        if (!typed) engine::log::Error("The application of this scene is not of the expected type");
        return typed;
    }
};

class App : public Entity {
public:
    Model* model();
    View* view();
    Controller* controller();

private:
    engine::Ref<Model> m_model;
    engine::Ref<View> m_view;
    engine::Ref<Controller> m_controller;
};

// The concrete application: its model, view and controller are set in the scene data.
template <class M, class V, class C>
class Application : public App {
public:
    engine::Ref<M> model;
    engine::Ref<V> view;
    engine::Ref<C> controller;

    template <class Self>
    static void DeclareApplicationFields(engine::FieldList<Self>& f) {
        f.Add("model", &Application::model)
            .Add("view", &Application::view)
            .Add("controller", &Application::controller);
    }
};

class Controller : public Entity {};
class Model : public Entity {};
class View : public Entity {};

template <class T>
class ControllerOf : public Controller {
public:
    T* app() { return AppAs<T>(this); }
    template <class U>
    static U* AppAs(Entity* e) {
        App* a = e->app();
        if (!a) return nullptr;
        U* typed = dynamic_cast<U*>(a);
        if (!typed) engine::log::Error("The application of this scene is not of the expected type");
        return typed;
    }
};
template <class T>
class ModelOf : public Model {
public:
    T* app() { return ControllerOf<T>::template AppAs<T>(this); }
};
template <class T>
class ViewOf : public View {
public:
    T* app() { return ControllerOf<T>::template AppAs<T>(this); }
};

}  // namespace Ravlune::AMVC
