#pragma once

// Each subsystem's tests build into one program; every test class registers
// itself with YQ_REGISTER_TEST and the shared main runs them in turn.
// YQ_TEST_CLASS=TestName runs one class only (then its own arguments apply).

#include <QObject>

#include <functional>
#include <vector>

namespace yq::test {

struct Registration {
    const char *name;
    std::function<QObject *()> make;
};

std::vector<Registration> &registry();

struct Registrar {
    Registrar(const char *name, std::function<QObject *()> make) { registry().push_back({name, std::move(make)}); }
};

} // namespace yq::test

#define YQ_REGISTER_TEST(Class) static ::yq::test::Registrar yqRegistrar_##Class(#Class, [] { return new Class; });
