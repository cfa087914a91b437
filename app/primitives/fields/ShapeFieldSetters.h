// The shapes' setters, bound by id into the rows of the property-field
// registry's table. The application binds them at start-up; the binding
// holds for the registry that exists and for every one made later.
#pragma once

void BindShapeFieldSetters();
