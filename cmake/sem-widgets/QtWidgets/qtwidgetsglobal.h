// Seen first by the libraries below app/: every Qt Widgets header includes
// this one, so a widget include there stops the build.
#error "Qt Widgets belong to app/ (and platform_gui) only"
