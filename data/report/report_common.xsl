<?xml version="1.0" encoding="UTF-8"?>
<!-- Shared by the report stylesheets: the three report parameters, numbers
     in the chosen unit system with the chosen decimal separator, page bits,
     and tables drawn as report markup. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <!-- Unit system id: "us" shows US units, anything else the stored ISO units. -->
  <xsl:param name="unitsystem" select="'iso'"/>
  <!-- Decimal separator of every number printed. -->
  <xsl:param name="decsep" select="'.'"/>
  <!-- Bit mask of the chosen pages; -1 chooses all. -->
  <xsl:param name="pagelist" select="-1"/>

  <!-- The page list as an unsigned 32-bit pattern, so that -1 has every bit set. -->
  <xsl:variable name="pagebits">
    <xsl:choose>
      <xsl:when test="$pagelist &lt; 0"><xsl:value-of select="$pagelist + 4294967296"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$pagelist"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <!-- true when the page with the given bit value (1, 2, 4, ...) is chosen. -->
  <xsl:template name="page-chosen">
    <xsl:param name="bit"/>
    <xsl:value-of select="floor($pagebits div $bit) mod 2 = 1"/>
  </xsl:template>

  <!-- A detail's value in the unit system: number, blank, unit, as the
       tables and the appendix print it. A flag reads "yes" or "no" in the
       printout language; texts are printed as they are. -->
  <xsl:template name="detail-value">
    <xsl:param name="detail" select="."/>
    <xsl:choose>
      <xsl:when test="$detail/@type = 'double' or $detail/@type = 'long'">
        <xsl:call-template name="detail-number">
          <xsl:with-param name="detail" select="$detail"/>
        </xsl:call-template>
        <xsl:variable name="shown">
          <xsl:call-template name="unit-label">
            <xsl:with-param name="unit" select="string($detail/@unit)"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:if test="string($shown) != ''">
          <xsl:value-of select="concat(' ', $shown)"/>
        </xsl:if>
      </xsl:when>
      <xsl:when test="$detail/@type = 'bool' and $detail/@value = 'true'"><msg>yes</msg></xsl:when>
      <xsl:when test="$detail/@type = 'bool' and $detail/@value = 'false'"><msg>no</msg></xsl:when>
      <xsl:otherwise><xsl:value-of select="$detail/@value"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The number of a numeric detail in the unit system, the one place where
       a value is converted for every place that prints it with its unit
       (unit-label): the tables, the appendix and the drawings' values. In
       the system "us" a unit of the table us-unit is converted, every
       other unit, and every unit in any other system, is printed as
       stored.

       form "table": two decimals for a double, none for a whole number;
       form "figure" (a drawing's value, where room is short): one decimal.
       A smaller number keeps two significant digits: a stored double below
       0.1 (a figure below 1) gets as many more decimals as that takes, so that
       0.004 mg/l is not "0.00" nor 0.04 l/h "0"; one below 0.00001 is
       written in exponent form with two significant digits too ("4.4E-6",
       not the 15 digits of a conversion). A converted number is no more
       exact than the stored one: one smaller than the stored number's last
       written digit, converted, is that rounding's noise and printed as 0
       ("0.00 °F" for -17.777778 °C, not "-4E-7 °F").

       A converted number carries the digits its ISO printout carries, no
       more: its decimals are those the ISO format gives the stored value
       (the pattern above, not the stored text's decimals), fewer by
       floor(log10) of the US units to one ISO unit, never below none. A
       gallon is 1/264 m³, so 1250.00 m³ is "330215 gal", not 330215.07,
       whose last digits are the conversion's noise; 12.60 bar (14.5 psi a
       bar) "182.7 psi"; where an ISO unit is less than one US unit, the
       decimals grow as much (101.30 kPa, 0.145 psi each, is "14.692 psi").
       Only the factor counts: a summand (°F) moves the number, not its
       digits. So the last digit printed is worth at most what the ISO
       number's last digit is worth in the US unit, and more than a tenth
       of it. -->
  <xsl:template name="detail-number">
    <xsl:param name="detail" select="."/>
    <xsl:param name="form" select="'table'"/>
    <xsl:variable name="conversion">
      <xsl:if test="$unitsystem = 'us'">
        <xsl:call-template name="us-unit"><xsl:with-param name="unit" select="string($detail/@unit)"/></xsl:call-template>
      </xsl:if>
    </xsl:variable>
    <xsl:variable name="converted" select="string($conversion) != ''"/>
    <xsl:variable name="divisor">
      <xsl:choose>
        <xsl:when test="$converted"><xsl:value-of select="substring-before($conversion, ' ')"/></xsl:when>
        <xsl:otherwise>1</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <!-- The converted number as the XSLT processor writes it (15
         significant digits), from which converted numbers are rounded. -->
    <xsl:variable name="value">
      <xsl:choose>
        <xsl:when test="$converted">
          <xsl:value-of select="$detail/@value div $divisor - substring-before(substring-after($conversion, ' '), ' ')"/>
        </xsl:when>
        <xsl:otherwise><xsl:value-of select="$detail/@value"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <!-- Half a unit of the stored number's last written decimal, in the
         unit it is printed in; nothing for a number written with an
         exponent (whose digits are not counted here) or not converted. -->
    <xsl:variable name="stored" select="normalize-space($detail/@value)"/>
    <xsl:variable name="resolution">
      <xsl:if test="$converted and not(contains(translate($stored, 'E', 'e'), 'e'))">
        <xsl:value-of select="number(concat('0.', substring('000000000000000000000000', 1,
                                     string-length(substring-after($stored, '.'))), '5')) div $divisor"/>
      </xsl:if>
    </xsl:variable>
    <xsl:variable name="noise" select="string($resolution) != '' and
                                       number($value) * (1 - 2 * (number($value) &lt; 0)) &lt; number($resolution)"/>
    <xsl:variable name="shown">
      <xsl:choose>
        <xsl:when test="$noise">0</xsl:when>
        <xsl:otherwise><xsl:value-of select="$value"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="n" select="number($shown)"/>
    <xsl:variable name="size" select="$n * (1 - 2 * ($n &lt; 0))"/>
    <xsl:variable name="double" select="$detail/@type = 'double'"/>
    <!-- The stored (ISO) value's size, which sets the decimals of its
         printout in either unit system. -->
    <xsl:variable name="iso" select="number($detail/@value)"/>
    <xsl:variable name="iso-size" select="$iso * (1 - 2 * ($iso &lt; 0))"/>
    <!-- The decimals a number below 1 needs for two significant digits. -->
    <xsl:variable name="small" select="($iso-size &lt; 1) + ($iso-size &lt; 0.1) + ($iso-size &lt; 0.01)
                                       + ($iso-size &lt; 0.001) + ($iso-size &lt; 0.0001)"/>
    <!-- The fewest and the most decimals of the ISO printout: a figure one
         at most, a double two, a whole number none; more below 1. -->
    <xsl:variable name="iso-least" select="2 * ($double and $form != 'figure')"/>
    <xsl:variable name="iso-most">
      <xsl:choose>
        <xsl:when test="$form = 'figure'"><xsl:value-of select="1 + $small"/></xsl:when>
        <xsl:when test="$double"><xsl:value-of select="2 + $small - ($small &gt; 0)"/></xsl:when>
        <xsl:otherwise>0</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <!-- floor(log10) of the US units to one ISO unit (the catalogue's
         factor is ISO units to one US unit), a hair's tolerance so that a
         factor written to its last digit counts as the power of ten it is. -->
    <xsl:variable name="per-iso" select="1.000000001 div $divisor"/>
    <xsl:variable name="shift" select="($per-iso &gt;= 10) + ($per-iso &gt;= 100) + ($per-iso &gt;= 1000)
                                       + ($per-iso &gt;= 10000) - ($per-iso &lt; 1) - ($per-iso &lt; 0.1)
                                       - ($per-iso &lt; 0.01) - ($per-iso &lt; 0.001)"/>
    <xsl:variable name="least" select="($iso-least - $shift) * ($iso-least &gt; $shift)"/>
    <xsl:variable name="most" select="($iso-most - $shift) * ($iso-most &gt; $shift)"/>
    <xsl:choose>
      <xsl:when test="$size &gt; 0 and $size &lt; 0.00001 and ($double or $form = 'figure')">
        <xsl:call-template name="exponent-form">
          <xsl:with-param name="text" select="string($n)"/>
          <xsl:with-param name="digits" select="2"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="number">
          <xsl:with-param name="value" select="$shown"/>
          <xsl:with-param name="pattern">
            <xsl:choose>
              <xsl:when test="$most &gt; 0">
                <xsl:value-of select="concat('0.', substring('000000000000', 1, $least),
                                             substring('############', 1, $most - $least))"/>
              </xsl:when>
              <xsl:otherwise>0</xsl:otherwise>
            </xsl:choose>
          </xsl:with-param>
          <xsl:with-param name="unconverted" select="$detail/@value"/>
          <xsl:with-param name="divisor" select="$divisor"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A number with the pattern and the decimal separator. A double tells
       15 significant digits for certain: a number that would show more (its
       whole part, and the decimals the pattern asks for) is written in
       exponent form with the digits it has, "2.5E+100", never with digits
       it does not have, nor as the run of zeros format-number writes for
       numbers that large. So is the number of a unit conversion (the
       unconverted number divided by the divisor) beyond the largest
       number. Numbers of fewer digits are written by format-number, as
       ever. -->
  <xsl:template name="number">
    <xsl:param name="value"/>
    <xsl:param name="pattern" select="'0.00'"/>
    <xsl:param name="unconverted" select="$value"/>
    <xsl:param name="divisor" select="1"/>
    <xsl:variable name="n" select="number($value)"/>
    <xsl:choose>
      <!-- Below 10^13 the patterns the report uses (two decimals at most,
           more only below 1) show 15 digits at most. -->
      <xsl:when test="$n &lt; 10000000000000 and $n &gt; -10000000000000">
        <xsl:value-of select="translate(format-number($n, $pattern), '.', $decsep)"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:variable name="limit"
                      select="1000000000000000 div concat('1', translate(substring-after($pattern, '.'), '#', '0'))"/>
        <xsl:choose>
          <xsl:when test="$n = $n and not($n &gt;= $limit or $n &lt;= -$limit)">
            <!-- Fewer decimals leave room for a longer whole part. -->
            <xsl:value-of select="translate(format-number($n, $pattern), '.', $decsep)"/>
          </xsl:when>
          <xsl:when test="contains(string($n), 'e')">
            <xsl:call-template name="exponent-form">
              <xsl:with-param name="text" select="string($n)"/>
            </xsl:call-template>
          </xsl:when>
          <xsl:when test="contains(string(number($unconverted)), 'e')">
            <!-- Converted beyond the largest number: converted ten powers
                 of ten lower, where it is a number, and those powers added
                 to the result (a summand is too small to count there). -->
            <xsl:call-template name="exponent-form">
              <xsl:with-param name="text" select="string(number($unconverted) div 10000000000 div $divisor)"/>
              <xsl:with-param name="shift" select="10"/>
            </xsl:call-template>
          </xsl:when>
          <!-- Infinite, or not a number. The texts of infinity ("inf" and
               "-inf" as project values are written) are not numbers to
               XPath: they are shown as infinity, "Infinity" or
               "-Infinity", as format-number shows it (the factors of the
               unit conversions are positive); "NaN" stays "NaN". -->
          <xsl:otherwise>
            <xsl:variable name="word" select="translate(normalize-space($unconverted), 'INFTY+', 'infty')"/>
            <xsl:choose>
              <xsl:when test="$word = 'inf' or $word = 'infinity'">
                <xsl:value-of select="format-number(1 div 0, $pattern)"/>
              </xsl:when>
              <xsl:when test="$word = '-inf' or $word = '-infinity'">
                <xsl:value-of select="format-number(-1 div 0, $pattern)"/>
              </xsl:when>
              <xsl:otherwise><xsl:value-of select="format-number($unconverted div $divisor, $pattern)"/></xsl:otherwise>
            </xsl:choose>
          </xsl:otherwise>
        </xsl:choose>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A number in the report's exponent form ("2.5E+100") from the text the
       XSLT processor writes for it (15 significant digits in exponent form,
       "2.5e+100", its mantissa between 1 and 10), the power of ten raised
       by shift; with digits, the mantissa rounded to that many significant
       digits (a mantissa rounded up to 10 moves to the next power). -->
  <xsl:template name="exponent-form">
    <xsl:param name="text"/>
    <xsl:param name="shift" select="0"/>
    <xsl:param name="digits" select="0"/>
    <xsl:variable name="written" select="number(substring-before($text, 'e'))"/>
    <xsl:variable name="scale" select="number(concat('1', substring('00000000000000', 1, $digits - 1)))"/>
    <xsl:variable name="rounded" select="round($written * $scale) div $scale"/>
    <xsl:variable name="carry" select="$digits &gt; 0 and ($rounded &gt;= 10 or $rounded &lt;= -10)"/>
    <xsl:variable name="mantissa">
      <xsl:choose>
        <xsl:when test="$digits &lt;= 0"><xsl:value-of select="substring-before($text, 'e')"/></xsl:when>
        <xsl:when test="$carry"><xsl:value-of select="$rounded div 10"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="$rounded"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="power" select="number(translate(substring-after($text, 'e'), '+', '')) + $shift + $carry"/>
    <xsl:value-of select="concat(translate($mantissa, '.', $decsep),
                                 'E', substring('+', 1, $power &gt;= 0), $power)"/>
  </xsl:template>

  <!-- The units the system "us" converts, as the library's unit systems
       convert them: the factor, the summand and the label of the unit's
       row of the system "us" in the catalogue's unit table (ISO value =
       (US value + summand) x factor, so US value = ISO value / factor -
       summand), written "factor summand label" as the catalogue holds
       them; XPath reads the decimals to the same numbers. A test holds
       the table to the catalogue's rows. Nothing for another unit. -->
  <xsl:template name="us-unit">
    <xsl:param name="unit"/>
    <xsl:choose>
      <xsl:when test="$unit = 'm3/h'">0.2271247 0 gpm</xsl:when>
      <xsl:when test="$unit = 'm3/d'">0.003785411784 0 gpd</xsl:when>
      <xsl:when test="$unit = 'm/h'">2.444922 0 gpm/ft²</xsl:when>
      <xsl:when test="$unit = 'l/m2h'">1.697743055555556 0 gfd</xsl:when>
      <xsl:when test="$unit = 'm3'">0.003785411784 0 gal</xsl:when>
      <xsl:when test="$unit = 'l'">28.316846592 0 ft³</xsl:when>
      <xsl:when test="$unit = 'l/h'">3.785411784 0 gph</xsl:when>
      <!-- A normal cubic metre is gas at 0 °C and 101.325 kPa, a standard
           cubic foot gas at 60 °F and 14.696 psi (101.325 kPa): 1 scf is
           0.028316846592 m³ x 273.15 K / 288.7056 K = 0.0267911 Nm³, 1 scfm
           1.6074675 Nm³/h (1 Nm³/h = 0.62210 scfm; the 0.5886 of the bare
           cubic feet would take a standard cubic foot at 0 °C). -->
      <xsl:when test="$unit = 'Nm3/h'">1.60746750405703 0 scfm</xsl:when>
      <xsl:when test="$unit = 'm2'">0.09290304 0 ft²</xsl:when>
      <xsl:when test="$unit = 'kWh/m3'">0.264172052358148 0 kWh/kgal</xsl:when>
      <xsl:when test="$unit = '°C'">0.5555555555555556 -32 °F</xsl:when>
      <xsl:when test="$unit = 'kPa'">6.894757 0 psi</xsl:when>
      <xsl:when test="$unit = 'bar'">0.06894757 0 psi</xsl:when>
      <xsl:when test="$unit = 't'">0.90718474 0 ton</xsl:when>
      <xsl:when test="$unit = 'kg'">0.45359237 0 lb</xsl:when>
      <xsl:when test="$unit = 'kg 100%'">0.45359237 0 lb 100%</xsl:when>
      <xsl:when test="$unit = 'kg/m3'">16.01846337 0 lb/ft³</xsl:when>
      <xsl:when test="$unit = 'g/l'">16.01846337 0 lb/ft³</xsl:when>
      <xsl:when test="$unit = 'a'">1 0 yr</xsl:when>
      <xsl:when test="$unit = '%/a'">1 0 %/yr</xsl:when>
      <xsl:when test="$unit = 'EUR/a'">1 0 EUR/yr</xsl:when>
      <xsl:when test="$unit = 'EUR/l'">0.0353146667214886 0 EUR/ft³</xsl:when>
      <xsl:when test="$unit = 'EUR/m3'">0.264172052358148 0 EUR/kgal</xsl:when>
      <xsl:when test="$unit = 'EUR/t'">1.10231131092439 0 EUR/ton</xsl:when>
    </xsl:choose>
  </xsl:template>

  <!-- The unit as printed in the unit system: in "us" the label of the
       table us-unit, otherwise the catalogue's label of the ISO unit;
       "n/a" prints nothing. -->
  <xsl:template name="unit-label">
    <xsl:param name="unit"/>
    <xsl:variable name="conversion">
      <xsl:if test="$unitsystem = 'us'">
        <xsl:call-template name="us-unit"><xsl:with-param name="unit" select="$unit"/></xsl:call-template>
      </xsl:if>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="$unit = 'n/a'"/>
      <xsl:when test="string($conversion) != ''">
        <xsl:value-of select="substring-after(substring-after($conversion, ' '), ' ')"/>
      </xsl:when>
      <xsl:when test="$unit = 'm3/h'">m³/h</xsl:when>
      <xsl:when test="$unit = 'm3/d'">m³/d</xsl:when>
      <xsl:when test="$unit = 'm3'">m³</xsl:when>
      <xsl:when test="$unit = 'Nm3/h'">Nm³/h</xsl:when>
      <xsl:when test="$unit = 'kg/m3'">kg/m³</xsl:when>
      <xsl:when test="$unit = 'g/cm3'">g/cm³</xsl:when>
      <xsl:when test="$unit = 'EUR/m3'">EUR/m³</xsl:when>
      <xsl:when test="$unit = 'uS/cm'">µS/cm</xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="unit-powers"><xsl:with-param name="text" select="$unit"/></xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A unit's squares and cubes of metres written as such, wherever they
       stand in it ("l/m2h" reads "l/m²h", "kWh/m3" "kWh/m³"), as the units
       named above are. -->
  <xsl:template name="unit-powers">
    <xsl:param name="text"/>
    <xsl:variable name="square" select="substring-before(concat($text, 'm2'), 'm2')"/>
    <xsl:variable name="cube" select="substring-before(concat($text, 'm3'), 'm3')"/>
    <xsl:choose>
      <xsl:when test="string-length($square) &lt; string-length($text) and string-length($square) &lt;= string-length($cube)">
        <xsl:value-of select="concat($square, 'm²')"/>
        <xsl:call-template name="unit-powers">
          <xsl:with-param name="text" select="substring($text, string-length($square) + 3)"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="string-length($cube) &lt; string-length($text)">
        <xsl:value-of select="concat($cube, 'm³')"/>
        <xsl:call-template name="unit-powers">
          <xsl:with-param name="text" select="substring($text, string-length($cube) + 3)"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A heading of the page body: bold, on a line of its own, with an
       outline entry at the current height. A heading within a page (level
       1, above a table) first asks for the room of itself and the first
       rows of what it heads (a new page when it is not there), so that it
       never stands alone at the foot of a page. -->
  <xsl:template name="heading">
    <xsl:param name="text"/>
    <xsl:param name="number"/>
    <xsl:param name="level" select="0"/>
    <!-- A part's own title (a name, not the report's word): printed as it
         is, the text after it ("Seawater RO: design"). -->
    <xsl:param name="part" select="''"/>
    <!-- A name that follows a numbered heading ("Feed 1: Well 3"), printed
         as it is. -->
    <xsl:param name="name" select="''"/>
    <xsl:variable name="named">
      <xsl:if test="string($name) != ''"><xsl:value-of select="concat(': ', $name)"/></xsl:if>
    </xsl:variable>
    <xsl:if test="$level &gt; 0">
      <cell width="0" height="22"/>
      <ln height="0"/>
    </xsl:if>
    <xsl:choose>
      <xsl:when test="string($part) != ''">
        <bookmark label="{concat($part, ': ', $text)}" level="{$level}" position="-1">
          <xsl:value-of select="concat($part, ': ')"/><msg><xsl:value-of select="$text"/></msg>
        </bookmark>
        <xmlcell><b><xsl:value-of select="concat($part, ': ')"/><msg><xsl:value-of select="$text"/></msg></b></xmlcell>
      </xsl:when>
      <xsl:when test="string($number) = ''">
        <xsl:choose>
          <xsl:when test="string($named) != ''">
            <bookmark label="{concat($text, $named)}" level="{$level}" position="-1">
              <msg><xsl:value-of select="$text"/></msg><xsl:value-of select="$named"/>
            </bookmark>
          </xsl:when>
          <xsl:otherwise><bookmark label="{$text}" level="{$level}" position="-1"/></xsl:otherwise>
        </xsl:choose>
        <xmlcell><b><msg><xsl:value-of select="$text"/></msg><xsl:value-of select="$named"/></b></xmlcell>
      </xsl:when>
      <!-- A numbered heading ("Pass 7", "Feed 12"): the word is looked up
           alone and the number printed beside it, so that the catalogue
           holds the word once for every number. The label stays whole for
           readers of the tree; the entry of the outline is its words. -->
      <xsl:otherwise>
        <bookmark label="{concat($text, ' ', $number, $named)}" level="{$level}" position="-1">
          <msg><xsl:value-of select="$text"/></msg><xsl:value-of select="concat(' ', $number, $named)"/>
        </bookmark>
        <xmlcell><b><msg><xsl:value-of select="$text"/></msg><xsl:value-of select="concat(' ', $number, $named)"/></b></xmlcell>
      </xsl:otherwise>
    </xsl:choose>
    <ln height="2"/>
  </xsl:template>

  <!-- The line that a bound's "leftout" prints where the bound is reached,
       saying what it left out, in the printout language. -->
  <xsl:template name="left-out">
    <xsl:param name="text"/>
    <xsl:param name="width" select="277"/>
    <xmlcell width="{$width}">
      <font size="9"><msg><xsl:value-of select="$text"/></msg></font>
    </xmlcell>
    <ln height="4"/>
  </xsl:template>

  <!-- The values of a part's design table as an engineer reads a plant,
       as its stage tables stand: what it is built of (vessels, elements,
       modules, their type and size), its flows, pressures and recovery,
       its other figures, then its analyses, and a remark last. -->
  <xsl:variable name="design-order"
                select="concat('|vessels|elements|element.count|element.type|modules|module.type|resin.type',
                               '|resin.volume|membrane.area|feed.flow|service.flow|permeate.flow|net.flow',
                               '|concentrate.flow|backwash.flow|flux|throughput|feed.pressure|conc.pressure|tmp',
                               '|pressure.drop|recovery|temperature|seawater|run.time|regeneration.time|duration',
                               '|backwash.interval|ceb.interval|energy|feed.tds|permeate.tds|concentrate.tds|remark|')"/>

  <!-- A two-column table of details: translated label, value with unit.
       The details are given; their names label them unless a label is set.
       They stand in the order of design-order (the tree holds them sorted
       by name, which opened a reverse osmosis table with "Concentrate
       pressure" and closed it with "Pressure vessels"); a detail not named
       there after those, in the order given. -->
  <xsl:template name="detail-table">
    <xsl:param name="details"/>
    <xsl:param name="width" select="160"/>
    <xmlcell width="{$width}">
      <font size="9">
        <table border="1">
          <xsl:for-each select="$details">
            <xsl:sort data-type="number"
                      select="string-length(substring-before(concat($design-order, @name, '|'),
                                                             concat('|', @name, '|')))"/>
            <tr>
              <td width="55%"><xsl:call-template name="label-words"/></td>
              <td width="45%" align="right"><xsl:call-template name="detail-value"/></td>
            </tr>
          </xsl:for-each>
        </table>
      </font>
    </xmlcell>
    <ln height="3"/>
  </xsl:template>

  <!-- The ions by their keys and as chemists write them ("|key formula|"),
       for a water's rows and the analyses of the stage tables. -->
  <xsl:variable name="ion-formulae"
                select="concat('|na Na|ca Ca|mg Mg|k K|sr Sr|ba Ba|nh4 NH4|fe2 Fe2+|mn Mn|al Al|x1 X1|x2 X2',
                               '|na.plus Na (make-up)|h.plus H+|cl Cl|so4 SO4|co3 CO3|hco3 HCO3|no3 NO3|no2 NO2|f F',
                               '|sio2 SiO2|b B|po4 PO4|br Br|as3 As(III)|as5 As(V)|y1 Y1|y2 Y2|oh.minus OH-|co2 CO2',
                               '|cl.plus Cl (make-up)|')"/>

  <!-- The label of the detail that is the current node as printed, in the
       printout language: an ion of a stage's feed, permeate or concentrate
       ("feed.na", "concentrate.hco3") as the side's word and the ion's
       formula ("Feed Na", "Concentrate HCO3"), the word looked up alone;
       every other detail by its label (detail-label). -->
  <xsl:template name="label-words">
    <xsl:variable name="side" select="substring-before(@name, '.')"/>
    <xsl:variable name="ion" select="substring-after(@name, '.')"/>
    <xsl:choose>
      <xsl:when test="($side = 'feed' or $side = 'permeate' or $side = 'concentrate')
                      and contains($ion-formulae, concat('|', $ion, ' '))">
        <msg>
          <xsl:choose>
            <xsl:when test="$side = 'feed'">Feed</xsl:when>
            <xsl:when test="$side = 'permeate'">Permeate</xsl:when>
            <xsl:otherwise>Concentrate</xsl:otherwise>
          </xsl:choose>
        </msg>
        <xsl:value-of select="concat(' ', substring-before(substring-after($ion-formulae, concat('|', $ion, ' ')), '|'))"/>
      </xsl:when>
      <xsl:otherwise><msg><xsl:call-template name="detail-label"/></msg></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The English label of a detail; the translation happens later through the msg element. -->
  <xsl:template name="detail-label">
    <xsl:variable name="n" select="@name"/>
    <xsl:choose>
      <xsl:when test="$n = 'prj.no'">Project number</xsl:when>
      <xsl:when test="$n = 'prj.title'">Project title</xsl:when>
      <xsl:when test="$n = 'ac.agent'">Prepared by</xsl:when>
      <xsl:when test="$n = 'customer'">Customer</xsl:when>
      <xsl:when test="$n = 'location'">Location</xsl:when>
      <xsl:when test="$n = 'prj.date'">Project date</xsl:when>
      <xsl:when test="$n = 'mod.date'">Last change</xsl:when>
      <xsl:when test="$n = 'feed.flow'">Feed flow</xsl:when>
      <xsl:when test="$n = 'permeate.flow'">Permeate flow</xsl:when>
      <xsl:when test="$n = 'concentrate.flow'">Concentrate flow</xsl:when>
      <xsl:when test="$n = 'recovery'">Recovery</xsl:when>
      <xsl:when test="$n = 'temperature'">Temperature</xsl:when>
      <xsl:when test="$n = 'feed.pressure'">Feed pressure</xsl:when>
      <!-- An ion exchanger's vessels hold resin, not pressure tubes. -->
      <xsl:when test="$n = 'vessels' and ancestor::project[1]/details/detail[@class = 'project' and @name = 'mtype']/@value = 'IX'">Vessels</xsl:when>
      <xsl:when test="$n = 'vessels'">Pressure vessels</xsl:when>
      <xsl:when test="$n = 'elements'">Elements per vessel</xsl:when>
      <xsl:when test="$n = 'element.type'">Element type</xsl:when>
      <xsl:when test="$n = 'membrane.area'">Membrane area</xsl:when>
      <xsl:when test="$n = 'flux'">Average flux</xsl:when>
      <xsl:when test="$n = 'modules'">Modules</xsl:when>
      <xsl:when test="$n = 'module.type'">Module type</xsl:when>
      <xsl:when test="$n = 'element.count'">Elements</xsl:when>
      <xsl:when test="$n = 'feed.tds'">Feed TDS</xsl:when>
      <xsl:when test="$n = 'permeate.tds'">Permeate TDS</xsl:when>
      <xsl:when test="$n = 'concentrate.tds'">Concentrate TDS</xsl:when>
      <xsl:when test="$n = 'conc.pressure'">Concentrate pressure</xsl:when>
      <xsl:when test="$n = 'net.flow'">Net flow</xsl:when>
      <xsl:when test="$n = 'tmp'">Transmembrane pressure</xsl:when>
      <xsl:when test="$n = 'energy'">Specific energy</xsl:when>
      <xsl:when test="$n = 'seawater'">Seawater</xsl:when>
      <xsl:when test="$n = 'backwash.flow'">Backwash flow</xsl:when>
      <xsl:when test="$n = 'backwash.interval'">Backwash interval</xsl:when>
      <xsl:when test="$n = 'ceb.interval'">CEB interval</xsl:when>
      <xsl:when test="$n = 'pressure.drop'">Pressure drop</xsl:when>
      <xsl:when test="$n = 'regeneration.time'">Regeneration time</xsl:when>
      <xsl:when test="$n = 'resin.type'">Resin type</xsl:when>
      <xsl:when test="$n = 'resin.volume'">Resin volume</xsl:when>
      <xsl:when test="$n = 'run.time'">Run time</xsl:when>
      <xsl:when test="$n = 'service.flow'">Service flow</xsl:when>
      <xsl:when test="$n = 'throughput'">Throughput</xsl:when>
      <xsl:when test="$n = 'duration'">Duration</xsl:when>
      <xsl:when test="$n = 'remark'">Remark</xsl:when>
      <xsl:otherwise><xsl:value-of select="$n"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The appendix lists a part's details up to this many rows (some 290
       pages), then says how many it left out: a project's report costs
       what a reader can use, however many details the project holds. -->
  <xsl:variable name="appendix-rows" select="10000"/>

  <!-- Every detail below the given element, in document order, as cells:
       group (the detail's class), name, value, over the page's width
       (277 mm): the value takes what the group and the name leave, so
       that a project's texts (a customer or a place of some 75 letters, a
       project's id) stand on one line; a longer text goes on below in its
       column (the text a cell keeps of it). Where the details stand below
       the element (the numbered elements above them, "pass 2, stage 1,
       element 6"), a line of its own says above the first of them, over
       the page's width, however deep they stand: with the room of one of
       its rows, so that it never stands alone at the foot of a page. The
       column headings and that line stand again at the top of each page
       the rows go on to (the running head). The appendix of a part. -->
  <xsl:template name="detail-appendix">
    <xsl:param name="root"/>
    <xsl:param name="title"/>
    <!-- Details below the element that were not handed over (the report
         pipeline hands over no more than the appendix lists): they count
         among those not printed. -->
    <xsl:param name="unlisted" select="0"/>
    <!-- A part of its own title: the title and the word after it, the
         word alone looked up (see the heading template). -->
    <xsl:param name="part" select="''"/>
    <xsl:param name="word" select="''"/>
    <page/>
    <setxy x="10" y="33"/>
    <xsl:choose>
      <xsl:when test="string($part) != ''">
        <xsl:call-template name="heading">
          <xsl:with-param name="text" select="$word"/>
          <xsl:with-param name="part" select="$part"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="heading">
          <xsl:with-param name="text" select="$title"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
    <cell width="68" height="5" border="B" repeat="head"><msg>Group</msg></cell>
    <cell width="52" height="5" border="B" repeat="head"><msg>Name</msg></cell>
    <cell width="157" height="5" border="B" align="right" ln="1" repeat="head"><msg>Value</msg></cell>
    <xsl:variable name="all" select="$root//detail"/>
    <xsl:variable name="top" select="generate-id($root)"/>
    <xsl:for-each select="$all[position() &lt;= $appendix-rows]">
      <!-- The first detail of a group of details: where they stand. -->
      <xsl:if test="not(preceding-sibling::detail[1])">
        <xsl:variable name="place">
          <xsl:call-template name="place">
            <xsl:with-param name="node" select=".."/>
            <xsl:with-param name="top" select="$top"/>
          </xsl:call-template>
        </xsl:variable>
        <xsl:if test="string($place) != ''">
          <cell width="0" height="10" repeat="place"/>
          <ln height="0"/>
          <cell width="277" height="5" ln="1" repeat="place"><xsl:copy-of select="$place"/></cell>
        </xsl:if>
      </xsl:if>
      <cell width="68" height="5"><xsl:value-of select="@class"/></cell>
      <cell width="52" height="5"><xsl:value-of select="@name"/></cell>
      <!-- A value longer than its column (a title, a remark) goes on below
           in the column rather than being cut. -->
      <cell width="157" height="5" align="right" ln="1" wrap="1"><xsl:call-template name="detail-value"/></cell>
    </xsl:for-each>
    <xsl:variable name="left" select="count($all) + $unlisted - $appendix-rows"/>
    <xsl:if test="$left &gt; 0">
      <xmlcell width="277"><xsl:value-of select="concat($left, ' ')"/><msg>more details are not printed.</msg></xmlcell>
    </xsl:if>
  </xsl:template>

  <!-- Where a detail stands below the part's element (top): the elements
       with an id that hold it, outermost first, each named with its id
       ("pass 2, stage 1"), the element's name a word in the printout
       language; a closed-circuit pass's cycle stage (id from 101 on) named
       as its stage page names it, with the pass's place and its own
       ("Cycle 1.1" for stage 101 of the first pass), found from the
       detail's parent (node) up. Nothing for a detail of the part itself.
       Twelve levels at most, so that a row costs the same however deep its
       detail stands. -->
  <xsl:template name="place">
    <xsl:param name="node"/>
    <xsl:param name="top"/>
    <xsl:param name="levels" select="12"/>
    <xsl:param name="inner" select="''"/>
    <xsl:variable name="cycle"
                  select="name($node) = 'stage' and $node/@id &gt; 100 and name($node/../..) = 'pass'
                          and $node/../../details/detail[@class = 'pass' and @name = 'ccd.cycle.count.rounded']"/>
    <xsl:choose>
      <xsl:when test="$levels &gt; 0 and $node/.. and generate-id($node) != $top">
        <xsl:call-template name="place">
          <xsl:with-param name="node" select="($node/..)[not($cycle)] | ($node/../../..)[$cycle]"/>
          <xsl:with-param name="top" select="$top"/>
          <xsl:with-param name="levels" select="$levels - 1 - 2 * $cycle"/>
          <xsl:with-param name="inner">
            <xsl:choose>
              <xsl:when test="$cycle">
                <msg>Cycle</msg>
                <xsl:value-of select="concat(' ', count($node/../../preceding-sibling::pass) + 1, '.', $node/@id - 100)"/>
                <xsl:if test="string($inner) != ''">, <xsl:copy-of select="$inner"/></xsl:if>
              </xsl:when>
              <xsl:when test="$node/@id">
                <msg><xsl:value-of select="name($node)"/></msg>
                <xsl:value-of select="concat(' ', $node/@id)"/>
                <xsl:if test="string($inner) != ''">, <xsl:copy-of select="$inner"/></xsl:if>
              </xsl:when>
              <xsl:otherwise><xsl:copy-of select="$inner"/></xsl:otherwise>
            </xsl:choose>
          </xsl:with-param>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="string($inner) != ''"><xsl:copy-of select="$inner"/></xsl:when>
    </xsl:choose>
  </xsl:template>

</xsl:stylesheet>
