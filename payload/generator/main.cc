// placeholder until the generator lands
#include <stdio.h>
int main() { fprintf(stderr, "pellixkit-payload: not built yet\n"); return 1; }
