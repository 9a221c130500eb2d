// A program that loses one string of a registered component on purpose, as a
// destructor that forgot one release would: the component is made by its
// copying constructor, its prefix unhooked, the component destroyed.  The
// asan leg runs it as a test that must fail (the leak checker ends it with
// an error), so that a suppression wide enough to hide this loss fails the
// leg.

#include "record_support.h"
#include "registrar/component.h"

int main() {
    const _vksComponent2 record =
        vks_test::makeRecord(vksDataDictionary, u"Dictionary", vks_test::guidOf(7));
    CvksComponent* const component = new CvksComponent(record, false);
    component->detail.dictionary.prefix = nullptr;
    delete component;
    return 0;
}
