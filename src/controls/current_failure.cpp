/*
 * Rethrows the exception being handled to sort it by type, bad_alloc ahead of its base
 * std::exception.
 */
#include "current_failure.h"

#include <exception>
#include <new>

namespace smartcar {

std::string CurrentFailure() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown failure";
    }
}

}  // namespace smartcar
