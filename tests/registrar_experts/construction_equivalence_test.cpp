// One construction writes the registration file once; it must leave exactly
// the bytes, and read exactly the registry, that the old construction left
// by writing the file after every product and every completed file name.
// A generated installed base of a few hundred products of every kind is
// constructed in two roots, one by the registrar and one by the reference of
// tests/support, through rounds of installing, changing and removing
// products, and the two are compared after every round; so are the binding
// classes the registrar answers and those the file on disk gives.

#include <gtest/gtest.h>
#include <stdio.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/guid_text.h"
#include "linux_registrar_fixture.h"
#include "registrar/binding_classes.h"
#include "support/reference_construction.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::narrow;
using vks_test::TempRoot;

constexpr char k_System[] = "/c/zq-rt/system/";
constexpr time_t k_Installed = 1000000000;  // 2001-09-09, well in the past

std::string textOf(const GUID& guid) {
    char text[zq::vyn::k_GuidTextLength + 1];
    zq::vyn::formatGuidText(guid, text);
    return std::string(text, zq::vyn::k_GuidTextLength);
}

GUID guidOf(const std::string& text) {
    GUID guid{};
    zq::vyn::parseGuidText(text.c_str(), static_cast<uint32_t>(text.size()), guid);
    return guid;
}

std::string guidText(uint32_t data1, uint32_t tag) {
    char text[48];
    snprintf(text, sizeof text, "{%08X-0000-4000-8000-%012X}", data1, tag);
    return text;
}

// The installed base: product files by name, regenerated with a round
// number when a product changes.
class InstalledBase {
public:
    explicit InstalledBase(uint32_t seed) : m_random(seed) {}

    std::string product(int index, int round) {
        std::string components = "[ZULComponents]\n";
        std::string sections;
        const int kinds = 1 + static_cast<int>(m_random() % 3);
        for (int k = 0; k < kinds; ++k) {
            // A few names are shared by two products: the later merge takes
            // the component over.
            const int owner = (index % 17 == 0 && k == 0) ? index + 1 : index;
            const std::string name = kindName(k) + std::to_string(owner) + "_" + std::to_string(k);
            components += name + "=" + name + "\n";
            sections += section(name, k, index, round);
        }
        return components + sections + "[Extra" + std::to_string(index) + "]\nNote=\"r" +
               std::to_string(round) + "\"\n";
    }

    // Binding classes handed out by the base, for asking the registrar.
    const std::set<std::string>& classes() const { return m_classes; }

private:
    static std::string kindName(int kind) {
        static const char* const k_Names[] = {"dict", "objexp", "resexp"};
        return k_Names[kind];
    }

    std::string section(const std::string& name, int kind, int index, int round) {
        const std::string id = guidText(0x10000000u + static_cast<uint32_t>(index),
                                        static_cast<uint32_t>(kind * 16 + round));
        std::string text = "[" + name + "]\nIdentifier=" + id + "\n";
        if (kind == 0) {
            return text + "FileName=" + name + "\nSchemaVersion=" + std::to_string(round + 1) +
                   "\nPrefix=p" + std::to_string(index) + "\n";
        }
        // Experts of one product share their file every third product, so
        // that one file's text holds several groups.
        const std::string file = index % 3 == 0   ? "shared" + std::to_string(index)
                                 : index % 5 == 0 ? "/opt/experts/e" + std::to_string(index)
                                                  : name + ".vke";
        text += "FileName=" + file + "\n";
        if (kind == 2) text += "PnP=pnp" + std::to_string(index) + "\n";
        std::string classes = id + ":2";
        for (int c = 0; c < 2; ++c) {
            const std::string cls = guidText(0xC0000000u + static_cast<uint32_t>(m_random() % 40),
                                             static_cast<uint32_t>(c));
            m_classes.insert(cls);
            classes += ":" + cls;
        }
        text += "BINDING_CLASSES=\"" + classes + "\"\n";
        // A text longer than a line, with escapes, goes over continuation
        // lines in the file.
        text += "DisplayName=\"" + std::string(120 + index % 50, 'x') + "\\t\\\"" + name +
                "\\\"\"\n";
        return text;
    }

    std::mt19937 m_random;
    std::set<std::string> m_classes;
};

// Two roots that see the same products: one constructed by the registrar,
// one by the reference.
class ConstructionEquivalence : public ::testing::Test {
protected:
    void use(TempRoot& root) { zqrtSetRoot(root.hostRoot().c_str()); }

    void writeProduct(int index, int round) {
        const std::string text = m_base.product(index, round);
        const std::string name = std::string(k_System) + "p" + std::to_string(index) + ".vkr";
        for (TempRoot* root : {&m_registrarRoot, &m_referenceRoot}) {
            root->writeFile(name, text);
            const time_t modified = k_Installed + index + 100000 * round;
            struct timespec times[2] = {{modified, 0}, {modified, 0}};
            utimensat(AT_FDCWD, root->hostPath(name).c_str(), times, 0);
        }
    }

    void removeProduct(int index) {
        const std::string name = std::string(k_System) + "p" + std::to_string(index) + ".vkr";
        for (TempRoot* root : {&m_registrarRoot, &m_referenceRoot}) {
            ::remove(root->hostPath(name).c_str());
        }
    }

    // The same entries set in both files, which must be equal before.
    void setInBoth(const std::vector<std::vector<std::string>>& entries) {
        ASSERT_EQ(m_registrarRoot.readFile(vks_test::k_Registration),
                  m_referenceRoot.readFile(vks_test::k_Registration));
        for (TempRoot* root : {&m_registrarRoot, &m_referenceRoot}) {
            use(*root);
            const zq::vyn::WideString path(vks_test::k_RegistrationWide);
            vks_registration::RegistrationDocument document(path);
            ASSERT_GE(document.read(), 0);
            for (const std::vector<std::string>& entry : entries) {
                IniSetString(document.handle(), entry[0].c_str(), entry[1].c_str(),
                             entry[2].c_str());
            }
            ASSERT_TRUE(document.write());
        }
    }

    // What a registrar's registry and binding classes hold, as text.
    std::vector<std::string> registryOf(CvksLinuxRegistrar& registrar) {
        std::vector<std::string> lines;
        for (_vksComponentType type : {vksDataDictionary, vksObjectExpert, vksResourceExpert}) {
            IvksEnumComponent* components = nullptr;
            EXPECT_EQ(registrar.EnumComponents(type, &components), S_OK);
            _vksComponent2 record;
            ULONG fetched = 0;
            while (components->Next(1, &record, &fetched) == S_OK) {
                lines.push_back(describe(record));
                if (type != vksDataDictionary) checkClassesAgainstDisk(registrar, record);
                vksutilsFreeComponent2(&record);
            }
            components->Release();
        }
        for (const std::string& cls : m_base.classes()) {
            for (_vksComponentType type : {vksObjectExpert, vksResourceExpert}) {
                lines.push_back(cls + " " + std::to_string(type) + ":" +
                                expertsFor(registrar, type, cls));
            }
        }
        return lines;
    }

    static std::string describe(const _vksComponent2& r) {
        std::string text = std::to_string(r.type) + " " + textOf(r.identifier) + " " +
                           narrow(r.name) + " " + narrow(r.fileName);
        if (r.type == vksDataDictionary) {
            text += " " + narrow(r.detail.dictionary.prefix) + " " +
                    std::to_string(r.detail.dictionary.schemaVersion) + " " +
                    std::to_string(r.detail.dictionary.fragmentRegistered) + " " +
                    std::to_string(r.detail.dictionary.lastInstalledSchemaVersion);
        } else if (r.type == vksResourceExpert) {
            text += " " + narrow(r.detail.resource.pnp);
        }
        return text;
    }

    static std::string expertsFor(CvksLinuxRegistrar& registrar, _vksComponentType type,
                                  const std::string& cls) {
        const GUID bindingClass = guidOf(cls);
        ULONG count = 0;
        GUID* identifiers = nullptr;
        if (registrar.GetComponentsForBindingClass(type, bindingClass, &count, &identifiers) !=
            S_OK) {
            return "none";
        }
        std::string text;
        for (ULONG i = 0; i < count; ++i) text += " " + textOf(identifiers[i]);
        vksFree(identifiers);
        return text;
    }

    // The classes the registrar answers for an expert are those that the
    // exported reader finds for its file in the file on disk.
    static void checkClassesAgainstDisk(CvksLinuxRegistrar& registrar, const _vksComponent2& r) {
        char* text = nullptr;
        if (vksGetStringResource(":", r.fileName, u"BINDING_CLASSES", &text, 1024) != S_OK) return;
        BindingClassTable table;
        parseBindingClasses(text, table);
        vksFree(text);
        const auto entry = table.find(r.identifier);
        if (entry == table.end()) return;
        for (const GUID& cls : entry->second) {
            const std::string answered = expertsFor(registrar, r.type, textOf(cls));
            EXPECT_NE(answered.find(textOf(r.identifier)), std::string::npos)
                << narrow(r.name) << " is missing from the experts of its class";
        }
    }

    // The experts the registrar answers for each class and kind, sorted.
    std::vector<std::string> classAnswers(CvksLinuxRegistrar& registrar) {
        std::vector<std::string> lines;
        for (const std::string& cls : m_base.classes()) {
            for (_vksComponentType type : {vksObjectExpert, vksResourceExpert}) {
                std::istringstream answer(expertsFor(registrar, type, cls));
                std::set<std::string> experts;
                for (std::string identifier; answer >> identifier;) {
                    if (identifier != "none") experts.insert(identifier);
                }
                lines.push_back(classLine(cls, type, experts));
            }
        }
        return lines;
    }

    // The same answers as the registration file on disk gives them: each
    // expert it lists has the classes that its component file's text holds
    // for it, read with the exported string-resource reader.
    std::vector<std::string> classAnswersOfTheFile() {
        std::map<std::pair<std::string, int>, std::set<std::string>> experts;
        IniHandle* file = IniNew(1);
        EXPECT_EQ(IniReadFile(file, vks_test::k_Registration), 0);
        const int32_t count = IniGetNumEntries(file, "ZULComponents");
        for (int32_t position = 1; position <= count; ++position) {
            const char* key = nullptr;
            if (IniGetEntryName(file, "ZULComponents", position, &key) != 1) continue;
            const std::string section = key;
            if (IniEntryExists(file, section.c_str(), "SchemaVersion") == 1) continue;
            const int type = IniEntryExists(file, section.c_str(), "PnP") == 1 ? vksResourceExpert
                                                                               : vksObjectExpert;
            char identifier[64] = "";
            char fileName[260] = "";
            IniGetStringBuffer(file, section.c_str(), "Identifier", identifier, sizeof identifier);
            IniGetStringBuffer(file, section.c_str(), "FileName", fileName, sizeof fileName);
            std::string component = fileName;
            if (component.find_first_of("/\\") == std::string::npos)
                component = k_System + component;
            std::string braced = identifier;
            if (braced.find('{') == std::string::npos) braced = "{" + braced + "}";
            char* text = nullptr;
            if (vksGetStringResource(":", zq::vyn::WideString(component.c_str()).c_str(),
                                     u"BINDING_CLASSES", &text, 1024) != S_OK) {
                continue;
            }
            BindingClassTable table;
            parseBindingClasses(text, table);
            vksFree(text);
            const GUID expert = guidOf(braced);
            const auto group = table.find(expert);
            if (group == table.end()) continue;
            for (const GUID& cls : group->second)
                experts[{textOf(cls), type}].insert(textOf(expert));
        }
        IniDispose(file);
        std::vector<std::string> lines;
        for (const std::string& cls : m_base.classes()) {
            for (_vksComponentType type : {vksObjectExpert, vksResourceExpert}) {
                lines.push_back(classLine(cls, type, experts[{cls, type}]));
            }
        }
        return lines;
    }

    static std::string classLine(const std::string& cls, int type,
                                 const std::set<std::string>& experts) {
        std::string line = cls + " " + std::to_string(type) + ":";
        for (const std::string& expert : experts) line += " " + expert;
        return line;
    }

    // Constructs both roots and compares the files and the registries.
    void constructBoth(const char* round) {
        SCOPED_TRACE(round);
        use(m_referenceRoot);
        vks_test::referenceConstruction(zq::vyn::WideString(vks_test::k_RegistrationWide));
        const std::string reference = m_referenceRoot.readFile(vks_test::k_Registration);
        CvksLinuxRegistrar* referenceRegistrar =
            new CvksLinuxRegistrar(vks_test::k_RegistrationWide);
        referenceRegistrar->AddRef();
        // The reference left nothing for a construction to change.
        EXPECT_EQ(m_referenceRoot.readFile(vks_test::k_Registration), reference);
        const std::vector<std::string> expected = registryOf(*referenceRegistrar);
        referenceRegistrar->Release();

        use(m_registrarRoot);
        m_writes = 0;
        zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(&countingRename));
        CvksLinuxRegistrar* registrar = new CvksLinuxRegistrar(vks_test::k_RegistrationWide);
        zqrtResetSyscalls();
        registrar->AddRef();
        EXPECT_LE(m_writes, 1);
        EXPECT_EQ(m_registrarRoot.readFile(vks_test::k_Registration), reference);
        EXPECT_EQ(registryOf(*registrar), expected);
        EXPECT_EQ(classAnswers(*registrar), classAnswersOfTheFile());
        registrar->Release();
    }

    static int countingRename(const char* from, const char* to) {
        if (strstr(to, "/vks.vkr") != nullptr) ++m_writes;
        typedef int (*Rename)(const char*, const char*);
        return reinterpret_cast<Rename>(zqrtGetSyscall("rename"))(from, to);
    }

    TempRoot m_registrarRoot;
    TempRoot m_referenceRoot;
    InstalledBase m_base{20270102};
    static int m_writes;
};

int ConstructionEquivalence::m_writes = 0;

TEST_F(ConstructionEquivalence, OneWriteLeavesTheBytesAndRegistryOfAWriteAfterEveryChange) {
    constexpr int k_Products = 240;
    // The reference starts from the defaults that a construction on an
    // empty directory gives; the registrar gives them in its first
    // construction, together with the merge.
    use(m_referenceRoot);
    CvksLinuxRegistrar* defaults = new CvksLinuxRegistrar(vks_test::k_RegistrationWide);
    defaults->AddRef();
    defaults->Release();
    for (int i = 0; i < k_Products; ++i) writeProduct(i, 0);
    constructBoth("first construction");

    // Experts registered through the interface keep a bare file name that
    // the next construction completes; a listed component may lack its
    // section.
    std::vector<std::vector<std::string>> registered = {
        {"ZULComponents", "nosection", "nosection"}};
    for (uint32_t i = 0; i < 5; ++i) {
        const std::string name = "registered" + std::to_string(i);
        registered.push_back({"ZULComponents", name, name});
        registered.push_back({name, "Identifier", guidText(0x20000000u, i)});
        registered.push_back({name, "FileName", "bare" + std::to_string(i % 2) + ".vke"});
    }
    setInBoth(registered);
    for (int i = 0; i < k_Products; i += 6) writeProduct(i, 1);
    for (int i = 1; i < k_Products; i += 10) removeProduct(i);
    for (int i = k_Products; i < k_Products + 20; ++i) writeProduct(i, 1);
    constructBoth("products changed, removed and added; names completed");

    constructBoth("nothing changed");

    for (int i = 3; i < k_Products; i += 30) removeProduct(i);
    constructBoth("products removed only");

    for (int i = 5; i < k_Products; i += 30) removeProduct(i);
    for (int i = 2; i < k_Products; i += 30) writeProduct(i, 2);
    constructBoth("products removed and changed");
}

}  // namespace
