// The layouts and packaged assets are compiled into this library as Qt resources;
// this file only gives the library an object of its own to carry them.
namespace kelvora {
int resource_bundle_anchor = 0;
}
