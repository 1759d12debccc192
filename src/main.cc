#include <cstdio>

int main() {
  std::puts("KORVAXI v1.28");
  return 0;
}
