/*
 * Only registers the component and lists its line reference as a field.
 */
#include "stage/obstacles/Splitter.h"

#include "stage/obstacles/SafeLine.h"

ENGINE_REGISTER_COMPONENT(Splitter)

void Splitter::DeclareFields(engine::FieldList<Splitter>& f) { f.Add("Line", &Splitter::Line); }
