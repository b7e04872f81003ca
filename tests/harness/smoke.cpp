// Prints the versions of the libraries the product runs on: proof that the tested build starts.
#include <curl/curl.h>
#include <uv.h>

#include <cstdio>

int main() {
  std::printf("Tandrel smoke: libuv %s, %s\n", uv_version_string(), curl_version());
  return 0;
}
