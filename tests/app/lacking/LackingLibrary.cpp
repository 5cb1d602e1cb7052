// Built under the name of a library the programs open when first needed, holding none of its functions.
extern "C" {
int qinglan_lacking_library_marker = 1;
}
