// Binding classes: which experts serve which binding class.
//
// The registrar reads each component file's binding classes
// (registration/binding_class_text.h) once, while it is constructed, into its
// store of binding classes (binding_class_store.h), and records every expert
// it reads as serving the classes of its group.
#ifndef VKSUTILS_REGISTRAR_BINDING_CLASSES_H
#define VKSUTILS_REGISTRAR_BINDING_CLASSES_H

#include "registration/binding_class_text.h"
#include "registration/registration_layout.h"

using vks_registration::BindingClassGroupSink;
using vks_registration::bindingClassGroupText;
using vks_registration::BindingClassList;
using vks_registration::BindingClassTable;
using vks_registration::parseBindingClasses;
using vks_registration::readBindingClassGroups;

// The name of the key that holds the groups.
using vks_registration::k_BindingClassesKey;

#endif  // VKSUTILS_REGISTRAR_BINDING_CLASSES_H
