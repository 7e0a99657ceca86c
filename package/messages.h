// The package's reports on the console, printed exactly as they stand:
// make_view_transformation's word on each viewing parameter it cannot use
// and replaces, and initialize_package's warning on the capability levels
// it does not have. Two of the repairs end without a line end and run on
// into whatever is printed next.
#pragma once

namespace package::message {

constexpr const char* normal_has_no_length = "view plane normal has no length\n";
constexpr const char* up_has_no_length = "up vector has no length\n";
constexpr const char* normal_along_up = "view plane normal and up vector are in same direction\n";
constexpr const char* p_has_no_length = "parallel/perspective vector has no length\n";
constexpr const char* invalid_ndc = "invalid ndc coordinate limits";
constexpr const char* invalid_viewport = "invalid viewport";
constexpr const char* cannot_project_vrp = "can't project view reference point onto view plane \n";
constexpr const char* centre_in_view_plane = "center of projection is in view plane \n";
constexpr const char* levels_not_supported =
    "WARNING: no retained segments or input primitives supported\n";

// Every report, for code that listens to the console for them.
constexpr const char* reports[] = {
    normal_has_no_length, up_has_no_length,     normal_along_up,
    p_has_no_length,      invalid_ndc,          invalid_viewport,
    cannot_project_vrp,   centre_in_view_plane, levels_not_supported,
};

}  // namespace package::message
