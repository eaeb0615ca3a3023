# Card payments at the processor and the 3-D Secure wait.
set(BRIVO_STRIPE_ADRESSE "https://api.stripe.com" CACHE STRING "Card processor API base address")
list(APPEND BRIVO_CORE_SOURCES paiement/attente_3ds.cpp paiement/carte_stripe.cpp)
list(APPEND BRIVO_CORE_TESTS paiement/carte_stripe_test.cpp)
set_source_files_properties(paiement/carte_stripe.cpp PROPERTIES
  COMPILE_DEFINITIONS "BRIVO_STRIPE_ADRESSE=\"${BRIVO_STRIPE_ADRESSE}\"")
